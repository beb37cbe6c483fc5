// The backend on Qt: one QWindow per window keeps the frame in its backing store, lends its
// image to the core to paint on and shows it again on every expose, and hands Qt's pointer,
// resize and close events back to the core. Text comes from Qt's font engine as coverage.
//
// - [x] a window: caption, client size, minimum size, icon after the first frame, place
// - [x] the frame: the backing store's image lent as it is, flushed before EndPaint returns
// - [x] pointer: mouse, pens through the mouse events, every finger of a touch with its number
// - [x] resize by the user, a new ratio, the close box
// - [x] the modal box, a QMessageBox transient for the window, centred on the work area
// - [x] text: measured, and rasterised into coverage, in the first design family installed
// - [x] the event loop's waiting and waking
// - [ ] colours a player chose: Qt's palettes are its styles' own, so the core's palette shows

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QDirIterator>
#include <QExposeEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTouchEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "platform/Backend.h"
#include "platform/Desktop.h"
#include "platform/Stretch.h"
#include "platform/qt/QtFrame.h"
#include "platform/qt/QtWindow.h"

namespace {

// Qt keeps pointers to these for the application's lifetime.
int qtArgumentCount = 1;
char* qtArguments[2] = {nullptr, nullptr};

QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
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

// The font in the first of its families that is installed, or else in the family Qt takes for
// its kind.
QFont QtFont(const TFont& font) {
    const TFontFamilies design = FamiliesOf(font.Name);
    QFont qt;
    qt.setStyleHint(design.Kind == TFontKind::Serif ? QFont::Serif : QFont::SansSerif);
    const auto installed = std::find_if(
        design.Families.begin(), design.Families.end(),
        [](const std::string& f) { return QFontDatabase::hasFamily(QString::fromStdString(f)); });
    if (installed != design.Families.end()) {
        qt.setFamily(QString::fromStdString(*installed));
    }
    qt.setPixelSize(font.Height);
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

// Centres a window, frame included, on the work area of the given monitor, so that the players
// find it where they are looking.
void CentreOn(const QScreen* screen, QWidget& window, const QMargins& frame) {
    if (!screen) {
        return;
    }
    const QSize outer = window.size().grownBy(frame);
    const QRect area = screen->availableGeometry();
    const TPoint place = CentredIn({area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                                   {outer.width(), outer.height()});
    // A window's position is that of its frame.
    window.move(place.X, place.Y);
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

// The client area of one window: it keeps the frame in its backing store, shows it again on
// every expose, and reports its events.
class ClientWindow : public QWindow {
  public:
    explicit ClientWindow(TWindowEvents& events) : events_(events), store_(this) {
        setSurfaceType(QSurface::RasterSurface);
        // A window moved to a screen of another scale shows itself at that screen's ratio.
        connect(this, &QWindow::screenChanged, this, [this] { NoteRatio(); });
    }

    void ResizeAsAsked(int width, int height) {
        sizeKnown_ = QSize(width, height);
        resize(width, height);
    }

    // Qt rounds the client area's size at the ratio to whole device pixels, as the backing
    // store's image has it.
    QSize DeviceSize() const { return size() * devicePixelRatio(); }

    TPixelView BeginPaint(std::span<const TRect> rects) {
        // Some backing stores, as Wayland's, need the native window before their first size.
        create();
        if (store_.size() != size()) {
            store_.resize(size());
        }
        // Qt counts the region in logical pixels: those that cover the rectangles, which at a
        // fractional ratio reach part-way into the device pixels beyond them.
        const double ratio = devicePixelRatio();
        logical_ = QRegion();
        device_ = QRegion();
        for (const TRect& r : rects) {
            const QRect cover = ToQRect(ToLogicalPixels(r, ratio));
            logical_ += cover;
            device_ += DeviceCover(cover, ratio);
        }
        store_.beginPaint(logical_);
        return frame_.Lend(store_.paintDevice(), DeviceSize());
    }

    void EndPaint() {
        frame_.Return(store_.paintDevice(), device_);
        store_.endPaint();
        if (isExposed()) {
            store_.flush(logical_);
        }
    }

    QImage Frame() {
        if (store_.size().isEmpty()) {
            return {};
        }
        store_.beginPaint(QRegion());
        const QPaintDevice* device = store_.paintDevice();
        QImage copy =
            device && device->devType() == QInternal::Image
                ? static_cast<const QImage*>(device)->convertToFormat(QImage::Format_RGB32)
                : QImage();
        store_.endPaint();
        copy.setDevicePixelRatio(1);
        return copy;
    }

  protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
            // The screen's own scale changed, with the window on it.
            case QEvent::DevicePixelRatioChange:
                NoteRatio();
                break;
#endif
            case QEvent::UpdateRequest:
                Flush();
                return true;
            default:
                break;
        }
        return QWindow::event(event);
    }

    void exposeEvent(QExposeEvent*) override {
        if (!isExposed()) {
            return;
        }
        // Qt may show the window at a new ratio without telling of a new screen, as when the
        // screen's own scale changes before Qt 6.6, so every expose has the form look at the
        // ratio, which it keeps itself. It may paint again then, which it may not do inside an
        // expose.
        if (!ratioCheckQueued_) {
            ratioCheckQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                ratioCheckQueued_ = false;
                NoteRatio();
            });
        }
        Flush();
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

    // Fingers come as touch events, which tell a contact the system takes back from one
    // that is lifted; the mouse events Qt would make of them cannot.
    void touchEvent(QTouchEvent* event) override {
        Touched(*event);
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
    // Shows the frame as last presented again.
    void Flush() {
        if (!isExposed() || store_.size().isEmpty()) {
            return;
        }
        const QRect whole(QPoint(), size());
        store_.beginPaint(whole);
        frame_.Restore(store_.paintDevice());
        store_.endPaint();
        store_.flush(whole);
    }

    // Every finger that touches, moves or lifts, by its number. A touch begins as its first
    // finger touches while none did, which is the primary one; fingers that join it are not.
    void Touched(QTouchEvent& event) {
        event.accept();
        if (event.type() == QEvent::TouchCancel) {
            TPointerInput cancel{TPointerAction::Cancel, std::nullopt, 0, 0, 0,
                                 TPointerDevice::Touch};
            // A cancel may name no finger, and then takes back all of them.
            if (event.points().isEmpty()) {
                cancel.PointerId = TPointerInput::EveryContact;
                events_.PointerInput(cancel);
            }
            for (const QEventPoint& point : event.points()) {
                cancel.PointerId = point.id();
                events_.PointerInput(cancel);
            }
            return;
        }
        for (const QEventPoint& point : event.points()) {
            TPointerInput input{
                TPointerAction::Move,
                std::nullopt,
                ShiftOf(event.modifiers(), Qt::LeftButton),
                point.position().x(),
                point.position().y(),
                TPointerDevice::Touch,
                point.id(),
                event.type() == QEvent::TouchBegin && &point == &event.points().front()};
            switch (point.state()) {
                case QEventPoint::Pressed:
                    input.Action = TPointerAction::Press;
                    input.Button = TMouseButton::mbLeft;
                    break;
                case QEventPoint::Updated:
                    break;
                case QEventPoint::Released:
                    input.Action = TPointerAction::Release;
                    input.Button = TMouseButton::mbLeft;
                    input.Shift = ShiftOf(event.modifiers(), Qt::NoButton);
                    break;
                default:
                    continue;
            }
            events_.PointerInput(input);
        }
    }

    void NoteRatio() {
        events_.PixelRatioChanged();
    }

    TWindowEvents& events_;
    QBackingStore store_;
    QtFrame frame_;
    QRegion logical_;  // of the paint under way
    QRegion device_;
    QSize sizeKnown_;
    bool ratioCheckQueued_ = false;
};

class QtWindow : public TNativeWindow {
  public:
    explicit QtWindow(TWindowEvents& events) : window_(events) {}

    ClientWindow& Window() { return window_; }

    void SetCaption(const std::string& caption) override {
        window_.setTitle(QString::fromStdString(caption));
    }
    void SetClientSize(int width, int height) override { window_.ResizeAsAsked(width, height); }
    void SetMinClientSize(int width, int height) override {
        window_.setMinimumSize(QSize(width, height));
    }

    void SetIcon(const std::string& path) override {
        iconPath_ = QString::fromStdString(path);
        if (firstFrameShown_) {
            window_.setIcon(ReadIcon(iconPath_));
        }
    }

    void Show(int left, int top) override {
        window_.setFramePosition(QPoint(left, top));
        window_.show();
        // Reading the icon at its sizes and handing it to the desktop takes a few
        // milliseconds, which the first frame need not wait for.
        if (!waitingForFirstFrame_) {
            waitingForFirstFrame_ = true;
            new AfterFirstFrame(&window_, [this] {
                firstFrameShown_ = true;
                if (!iconPath_.isEmpty()) {
                    window_.setIcon(ReadIcon(iconPath_));
                }
            });
        }
    }

    void Hide() override { window_.hide(); }
    bool Shown() const override { return window_.isVisible(); }
    double PixelRatio() const override { return window_.devicePixelRatio(); }
    TPoint ClientDeviceSize() const override {
        const QSize size = window_.DeviceSize();
        return {size.width(), size.height()};
    }

    TPixelView BeginPaint(std::span<const TRect> rects) override {
        return window_.BeginPaint(rects);
    }
    void EndPaint() override { window_.EndPaint(); }

    // While a button is held, Qt already sends every pointer event to the window that took
    // the press, on or off it, so a capture needs nothing more of it.
    void SetCapture(bool) override {}

  private:
    ClientWindow window_;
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
        QWindow* ownerWindow = QtWindowOf(owner);
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                        QString::fromStdString(text), QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        // Some styles put an icon on the OK button; the box shows its text alone.
        box.button(QMessageBox::Ok)->setIcon(QIcon());
        box.setWindowModality(Qt::ApplicationModal);
        box.adjustSize();
        const QScreen* screen =
            ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
        // The box's own frame is known only once the window manager has framed it; until
        // then the owner's frame is the best guess, and the box is centred again should its
        // own frame turn out otherwise.
        QMargins frame =
            ownerWindow && ownerWindow->isVisible() ? ownerWindow->frameMargins() : QMargins();
        CentreOn(screen, box, frame);
        if (ownerWindow) {
            // The owner keeps the box above it in the window manager's eyes, lists it under
            // the game and offers no way to minimise it on its own. The box's own window is
            // made once it has its place, so that it is made on the owner's screen.
            box.winId();
            box.windowHandle()->setTransientParent(ownerWindow);
        }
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

    TTextMask RasteriseText(const TFont& font, double ratio, const std::string& text) override {
        const QFont qtFont = QtFont(font);
        const QFontMetricsF metrics(qtFont);
        const QString line = QString::fromStdString(text);
        TTextMask mask;
        mask.Advance = static_cast<int>(std::ceil(metrics.horizontalAdvance(line) * ratio));
        mask.LineHeight = static_cast<int>(std::ceil(metrics.height() * ratio));
        // Glyphs may reach beyond the layout box, by an overhang or an accent, so the mask
        // leaves room around it.
        const int margin = static_cast<int>(std::ceil(metrics.height() * ratio / 2)) + 1;
        mask.Origin = {margin, margin};
        mask.Width = mask.Advance + 2 * margin;
        mask.Height = mask.LineHeight + 2 * margin;
        QImage coverage(mask.Width, mask.Height, QImage::Format_Alpha8);
        coverage.fill(Qt::transparent);
        {
            QPainter painter(&coverage);
            // The text is laid out in logical pixels and drawn at the window's ratio, as Qt
            // draws a widget's text on a screen of that ratio.
            painter.translate(margin, margin);
            painter.scale(ratio, ratio);
            painter.setFont(qtFont);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(0, metrics.ascent()), line);
        }
        mask.Coverage.resize(std::size_t(mask.Width) * mask.Height);
        for (int y = 0; y < mask.Height; ++y) {
            std::copy_n(coverage.constScanLine(y), mask.Width,
                        mask.Coverage.begin() + std::ptrdiff_t(y) * mask.Width);
        }
        return mask;
    }

  private:
    std::unique_ptr<QApplication> application_;
};

}  // namespace

QWindow* QtWindowOf(TNativeWindow* window) {
    auto* qt = dynamic_cast<QtWindow*>(window);
    return qt ? &qt->Window() : nullptr;
}

QImage QtFrameOf(TNativeWindow* window) {
    auto* qt = dynamic_cast<QtWindow*>(window);
    return qt ? qt->Window().Frame() : QImage();
}

std::unique_ptr<TBackend> CreateBackend(const char* programPath) {
    return std::make_unique<QtBackend>(programPath);
}
