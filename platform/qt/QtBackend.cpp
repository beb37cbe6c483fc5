// The backend on Qt Widgets: one top-level widget per window shows the core's device pixels
// as they are, and hands Qt's pointer, resize and close events back to the core.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDirIterator>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTouchEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "platform/Backend.h"
#include "platform/Stretch.h"
#include "platform/qt/QtWindow.h"

namespace {

// Qt keeps pointers to these for the application's lifetime.
int qtArgumentCount = 1;
char* qtArguments[2] = {nullptr, nullptr};

QColor ToQColor(TColor color) {
    return QColor(color.Red, color.Green, color.Blue);
}

QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// The core's pixels as an image, sharing their memory; 0xFFRRGGBB is what Format_RGB32 holds.
QImage ImageOver(const TPixels& pixels) {
    return QImage(reinterpret_cast<const uchar*>(pixels.Data.data()), pixels.Width, pixels.Height,
                  pixels.Width * int(sizeof(std::uint32_t)), QImage::Format_RGB32);
}

QImage ImageOver(TPixels& pixels) {
    return QImage(reinterpret_cast<uchar*>(pixels.Data.data()), pixels.Width, pixels.Height,
                  pixels.Width * int(sizeof(std::uint32_t)), QImage::Format_RGB32);
}

// The device pixels that cover the logical rectangle, rounded outward.
QRect DeviceCover(const QRect& logical, double ratio) {
    const int left = static_cast<int>(std::floor(logical.left() * ratio));
    const int top = static_cast<int>(std::floor(logical.top() * ratio));
    const int right = static_cast<int>(std::ceil((logical.right() + 1) * ratio));
    const int bottom = static_cast<int>(std::ceil((logical.bottom() + 1) * ratio));
    return QRect(left, top, right - left, bottom - top);
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    const std::pair<bool, TShiftFlag> held[] = {
        {modifiers.testFlag(Qt::ShiftModifier), ssShift},
        {modifiers.testFlag(Qt::AltModifier), ssAlt},
        {modifiers.testFlag(Qt::ControlModifier), ssCtrl},
        {buttons.testFlag(Qt::LeftButton), ssLeft},
        {buttons.testFlag(Qt::RightButton), ssRight},
        {buttons.testFlag(Qt::MiddleButton), ssMiddle},
    };
    TShiftState shift = 0;
    for (const auto& [isHeld, flag] : held) {
        if (isHeld) {
            shift |= flag;
        }
    }
    return shift;
}

std::optional<TMouseButton> ButtonOf(const QMouseEvent& event) {
    switch (event.button()) {
        case Qt::LeftButton:
            return TMouseButton::mbLeft;
        case Qt::RightButton:
            return TMouseButton::mbRight;
        case Qt::MiddleButton:
            return TMouseButton::mbMiddle;
        default:
            return std::nullopt;
    }
}

// Qt turns a pen's events that no widget takes into mouse events, which keep the pen's kind.
TPointerDevice DeviceOf(const QPointerEvent& event) {
    switch (event.pointerType()) {
        case QPointingDevice::PointerType::Pen:
        case QPointingDevice::PointerType::Eraser:
            return TPointerDevice::Pen;
        case QPointingDevice::PointerType::Finger:
            return TPointerDevice::Touch;
        default:
            return TPointerDevice::Mouse;
    }
}

TPointerInput InputOf(const QMouseEvent& event, TPointerAction action) {
    const QPointF at = event.position();
    const TShiftState shift = ShiftOf(event.modifiers(), event.buttons());
    return {action, ButtonOf(event), shift, at.x(), at.y(), DeviceOf(event)};
}

// The fonts the window was designed with, and the metric-compatible ones Debian ships.
QString InstalledFamily(const std::string& name) {
    if (name == "MS Sans Serif") {
        return "Liberation Sans";
    }
    if (name == "Times New Roman") {
        return "Liberation Serif";
    }
    return QString::fromStdString(name);
}

QFont QtFont(const TFont& font) {
    QFont qt(InstalledFamily(font.Name));
    if (font.Height > 0) {
        qt.setPixelSize(font.Height);
    }
    qt.setBold(font.Bold);
    return qt;
}

// The frame the window manager has put around a shown window.
QMargins FrameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// Centres a window, frame included, on the given monitor, so that the players find it where
// they are looking.
void CentreOn(const QScreen* screen, QWidget& window, const QMargins& frame) {
    if (!screen) {
        return;
    }
    const QSize outer = window.size().grownBy(frame);
    const QRect area = screen->geometry();
    // A window's position is that of its frame.
    window.move(area.left() + (area.width() - outer.width()) / 2,
                area.top() + (area.height() - outer.height()) / 2);
}

// A folder holds the icon at several sizes, laid out as icon themes are; every picture in
// it is offered, so that each place the desktop shows the icon takes the size it needs.
QIcon ReadIcon(const QString& path) {
    QIcon icon;
    QDirIterator pictures(path, {QStringLiteral("*.png")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (pictures.hasNext()) {
        icon.addFile(pictures.next());
    }
    return icon;
}

// Runs an action once the window has been exposed, on the turn of the event loop after the
// one that drew its first frame.
class AfterFirstFrame : public QObject {
  public:
    AfterFirstFrame(QWindow* window, std::function<void()> action)
        : QObject(window), action_(std::move(action)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                action_();
                deleteLater();
            });
        }
        return false;
    }

  private:
    std::function<void()> action_;
};

// The client area of one window: it shows the core's pixels and reports its events.
class ClientWidget : public QWidget {
  public:
    explicit ClientWidget(TWindowEvents& events) : events_(events) {
        // Every paint covers the whole region asked for with the core's pixels.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        // Moves without a button held reach the window only when it tracks the pointer.
        setMouseTracking(true);
        // Fingers come as touch events, which tell a contact the system takes back from one
        // that is lifted; the mouse events Qt would make of them cannot.
        setAttribute(Qt::WA_AcceptTouchEvents);
    }

    void ResizeAsAsked(int width, int height) {
        sizeKnown_ = QSize(width, height);
        resize(width, height);
    }

    double RatioTold() {
        ratioTold_ = devicePixelRatioF();
        return ratioTold_;
    }

    void Present(const TPixels& pixels, std::span<const TRect> rects) {
        pixels_ = &pixels;
        if (!isVisible()) {
            return;
        }
        const double ratio = devicePixelRatioF();
        QRegion region;
        for (const TRect& r : rects) {
            if (r.Width() > 0 && r.Height() > 0) {
                region += ToQRect(ToLogicalPixels(r, ratio));
            }
        }
        if (!region.isEmpty()) {
            repaint(region);
        }
    }

  protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
            case QEvent::DevicePixelRatioChange:
#endif
                NoteRatio();
                break;
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel:
                Touched(*static_cast<QTouchEvent*>(event));
                return true;
            default:
                break;
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent* event) override {
        const double ratio = devicePixelRatioF();
        if (ratio != ratioTold_ && !ratioCheckQueued_) {
            // The core paints again at the new ratio, which it may not do inside this paint.
            ratioCheckQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                ratioCheckQueued_ = false;
                NoteRatio();
            });
        }
        QPainter painter(this);
        // The core's pixels are device pixels already: they go onto the screen one to one,
        // counted from the device pixel the client area's origin rounds to, so that nothing
        // is resampled at a fractional ratio.
        const QPointF origin = painter.deviceTransform().map(QPointF(0, 0));
        painter.setWorldTransform(
            QTransform::fromTranslate(std::round(origin.x()), std::round(origin.y())) *
            painter.deviceTransform().inverted() * painter.worldTransform());
        const QImage image = pixels_ ? ImageOver(*pixels_) : QImage();
        const QRect shown = image.rect();
        const QColor beyond = palette().color(QPalette::Window);
        for (const QRect& logical : event->region()) {
            const QRect device = DeviceCover(logical, ratio);
            const QRect known = device.intersected(shown);
            if (!known.isEmpty()) {
                painter.drawImage(known.topLeft(), image, known);
            }
            // The client area may briefly be larger than the pixels, while a resize is on
            // its way to the core.
            for (const QRect& rest : QRegion(device) - QRegion(known)) {
                painter.fillRect(rest, beyond);
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        events_.PointerInput(InputOf(*event, TPointerAction::Press));
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        events_.PointerInput(InputOf(*event, TPointerAction::DoublePress));
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        events_.PointerInput(InputOf(*event, TPointerAction::Move));
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        events_.PointerInput(InputOf(*event, TPointerAction::Release));
    }

    // The core is told of sizes it did not ask for itself: the user's, or the window
    // manager's answer to its own.
    void resizeEvent(QResizeEvent*) override {
        if (size() != sizeKnown_) {
            sizeKnown_ = size();
            events_.ClientResized(width(), height());
        }
    }

    void closeEvent(QCloseEvent* event) override {
        // The window stays until the core has ended its loop, so that a move under way can
        // finish on screen; the core then hides it.
        event->ignore();
        events_.CloseRequested();
    }

  private:
    // The first finger of a touch is the pointer, from its press to its release; fingers that
    // join it are left out, and so is any finger that stays once it has gone.
    void Touched(QTouchEvent& event) {
        event.accept();
        if (event.type() == QEvent::TouchBegin && !event.points().isEmpty()) {
            contact_ = event.points().front().id();
        }
        if (!contact_) {
            return;
        }
        if (event.type() == QEvent::TouchCancel) {
            contact_.reset();
            events_.PointerInput(
                {TPointerAction::Cancel, std::nullopt, 0, 0, 0, TPointerDevice::Touch});
            return;
        }
        const auto point =
            std::find_if(event.points().begin(), event.points().end(),
                         [this](const QEventPoint& p) { return p.id() == *contact_; });
        if (point == event.points().end()) {
            return;
        }
        TPointerInput input{TPointerAction::Move,
                            std::nullopt,
                            ShiftOf(event.modifiers(), Qt::LeftButton),
                            point->position().x(),
                            point->position().y(),
                            TPointerDevice::Touch};
        switch (point->state()) {
            case QEventPoint::Pressed:
                input.Action = TPointerAction::Press;
                input.Button = TMouseButton::mbLeft;
                break;
            case QEventPoint::Updated:
                input.Action = TPointerAction::Move;
                break;
            case QEventPoint::Released:
                input.Action = TPointerAction::Release;
                input.Button = TMouseButton::mbLeft;
                input.Shift = ShiftOf(event.modifiers(), Qt::NoButton);
                contact_.reset();
                break;
            default:
                return;
        }
        events_.PointerInput(input);
    }

    void NoteRatio() {
        if (devicePixelRatioF() != ratioTold_) {
            events_.PixelRatioChanged();
        }
    }

    TWindowEvents& events_;
    const TPixels* pixels_ = nullptr;
    QSize sizeKnown_;
    std::optional<int> contact_;  // the finger that is the pointer, while it touches
    double ratioTold_ = 0;
    bool ratioCheckQueued_ = false;
};

class QtWindow : public TNativeWindow {
  public:
    explicit QtWindow(TWindowEvents& events) : widget_(events) {}

    ClientWidget& Widget() { return widget_; }

    void SetCaption(const std::string& caption) override {
        widget_.setWindowTitle(QString::fromStdString(caption));
    }
    void SetClientSize(int width, int height) override { widget_.ResizeAsAsked(width, height); }
    void SetMinClientSize(int width, int height) override { widget_.setMinimumSize(width, height); }

    void SetIcon(const std::string& path) override {
        iconPath_ = QString::fromStdString(path);
        if (firstFrameShown_) {
            widget_.setWindowIcon(ReadIcon(iconPath_));
        }
    }

    void Show(int left, int top) override {
        widget_.move(left, top);
        widget_.show();
        // Reading the icon at its sizes and handing it to the desktop takes a few
        // milliseconds, which the first frame need not wait for.
        if (QWindow* window = widget_.windowHandle(); window && !waitingForFirstFrame_) {
            waitingForFirstFrame_ = true;
            new AfterFirstFrame(window, [this] {
                firstFrameShown_ = true;
                if (!iconPath_.isEmpty()) {
                    widget_.setWindowIcon(ReadIcon(iconPath_));
                }
            });
        }
    }

    void Hide() override { widget_.hide(); }
    bool Shown() const override { return widget_.isVisible(); }
    double PixelRatio() const override { return widget_.RatioTold(); }

    void Present(const TPixels& pixels, std::span<const TRect> rects) override {
        widget_.Present(pixels, rects);
    }

    // While a button is held, Qt already sends every pointer event to the window that took
    // the press, on or off it, so a capture needs nothing more of it.
    void SetCapture(bool) override {}

  private:
    mutable ClientWidget widget_;
    QString iconPath_;
    bool waitingForFirstFrame_ = false;
    bool firstFrameShown_ = false;
};

class QtBackend : public TBackend {
  public:
    explicit QtBackend(const char* programPath) {
        // Tests make the application themselves; the program leaves it to the backend.
        if (!QApplication::instance()) {
            qtArguments[0] = const_cast<char*>(programPath);
            application_ = std::make_unique<QApplication>(qtArgumentCount, qtArguments);
        }
        // The core decides when the program ends, after its main window has closed.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    std::string ProgramPath() const override {
        return QApplication::applicationFilePath().toStdString();
    }

    std::unique_ptr<TNativeWindow> CreateNativeWindow(TWindowEvents& events) override {
        return std::make_unique<QtWindow>(events);
    }

    void ProcessPending() override { QApplication::processEvents(QEventLoop::AllEvents); }
    void WaitForInput() override { QApplication::processEvents(QEventLoop::WaitForMoreEvents); }

    void Wake() override {
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            dispatcher->wakeUp();
        }
    }

    void Sleep(unsigned milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    void ShowModalBox(TNativeWindow* owner, const std::string& title, const std::string& text,
                      const std::function<bool()>& abandoned) override {
        if (abandoned()) {
            return;
        }
        // The owner keeps the box above it in the window manager's eyes, lists it under the
        // game and offers no way to minimise it on its own.
        QWidget* ownerWidget = QtWidgetOf(owner);
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                        QString::fromStdString(text), QMessageBox::Ok, ownerWidget);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        // Some styles put an icon on the OK button; the box shows its text alone.
        box.button(QMessageBox::Ok)->setIcon(QIcon());
        box.setWindowModality(Qt::ApplicationModal);
        box.adjustSize();
        const QScreen* screen =
            ownerWidget ? ownerWidget->screen() : QGuiApplication::primaryScreen();
        // The box's own frame is known only once the window manager has framed it; until
        // then the owner's frame is the best guess, and the box is centred again should its
        // own frame turn out otherwise.
        QMargins frame =
            ownerWidget && ownerWidget->isVisible() ? FrameOf(*ownerWidget) : QMargins();
        CentreOn(screen, box, frame);
        box.show();
        while (box.isVisible() && !abandoned()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (FrameOf(box) != frame) {
                frame = FrameOf(box);
                CentreOn(screen, box, frame);
            }
        }
    }

    TTextSize MeasureText(const TFont& font, const std::string& text) override {
        const QFontMetrics metrics(QtFont(font));
        return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
    }

    void DrawText(TPixels& pixels, const TRect& clip, const TRect& box, double ratio,
                  const TFont& font, TColor color, TTextAlign align,
                  const std::string& text) override {
        QImage image = ImageOver(pixels);
        if (image.isNull() || clip.Width() <= 0 || clip.Height() <= 0) {
            return;
        }
        QPainter painter(&image);
        painter.setClipRect(ToQRect(clip));
        // The text is laid out in the control's logical pixels and drawn at the window's
        // ratio, as Qt draws a widget's text on a screen of that ratio.
        painter.translate(box.Left, box.Top);
        painter.scale(ratio, ratio);
        painter.setFont(QtFont(font));
        painter.setPen(ToQColor(color));
        const Qt::Alignment alignment =
            align == TTextAlign::Centre ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop;
        painter.drawText(QRectF(0, 0, box.Width() / ratio, box.Height() / ratio),
                         alignment | Qt::TextSingleLine, QString::fromStdString(text));
        painter.end();
    }

    TColor SystemColor(TSystemColor color) override {
        const QPalette palette = QApplication::palette();
        const QColor qt = [&] {
            switch (color) {
                case TSystemColor::clBtnFace:
                    return palette.color(QPalette::Window);
                case TSystemColor::clWindowText:
                    return palette.color(QPalette::WindowText);
                case TSystemColor::clBtnHighlight:
                    return palette.color(QPalette::Light);
                case TSystemColor::clBtnShadow:
                    return palette.color(QPalette::Dark);
            }
            return QColor();
        }();
        return {static_cast<std::uint8_t>(qt.red()), static_cast<std::uint8_t>(qt.green()),
                static_cast<std::uint8_t>(qt.blue())};
    }

  private:
    std::unique_ptr<QApplication> application_;
};

}  // namespace

QWidget* QtWidgetOf(TNativeWindow* window) {
    auto* qt = dynamic_cast<QtWindow*>(window);
    return qt ? &qt->Widget() : nullptr;
}

std::unique_ptr<TBackend> CreateBackend(const char* programPath) {
    return std::make_unique<QtBackend>(programPath);
}
