#pragma once

// The floor: the least a Qt Widgets window of the game's shape costs. One label and one
// view that shows a board-sized image scaled to the view, as the game's board view does.

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace floorwindow {

// The game's board image is seven tiles of 96 × 98 pixels across and six down.
inline constexpr int ImageWidth = 672;
inline constexpr int ImageHeight = 588;
// The window's client area and the width of the game's side panel.
inline constexpr int WindowWidth = 688;
inline constexpr int WindowHeight = 408;
inline constexpr int SideWidth = 142;

class View : public QWidget {
  public:
    explicit View(QWidget* parent)
        : QWidget(parent), image_(ImageWidth, ImageHeight, QImage::Format_RGB32) {
        image_.fill(QColor(0, 0, 160));
        // The image covers the whole view, as the game's board view does.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(rect(), image_);
    }

  private:
    QImage image_;
};

// The view takes the client area less a side column, where the label sits.
class Window : public QWidget {
  public:
    Window() : view_(new View(this)), label_(new QLabel("0", this)) {
        setWindowTitle("Quatrolle floor");
        resize(WindowWidth, WindowHeight);
    }

    View* BoardView() const { return view_; }

  protected:
    void resizeEvent(QResizeEvent*) override {
        const int viewWidth = std::max(0, width() - SideWidth);
        view_->setGeometry(0, 0, viewWidth, height());
        label_->setGeometry(viewWidth + 16, 16, SideWidth - 32, 20);
    }

  private:
    View* view_;
    QLabel* label_;
};

}  // namespace floorwindow
