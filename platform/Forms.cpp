#include "platform/Forms.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <thread>

TApplication* Application = nullptr;

namespace {

// Qt keeps pointers to these for the application's lifetime.
int qtArgumentCount = 1;
char* qtArguments[2] = {nullptr, nullptr};

TShiftState ShiftOf(const QMouseEvent& event) {
    const std::pair<bool, TShiftFlag> held[] = {
        {event.modifiers().testFlag(Qt::ShiftModifier), ssShift},
        {event.modifiers().testFlag(Qt::AltModifier), ssAlt},
        {event.modifiers().testFlag(Qt::ControlModifier), ssCtrl},
        {event.buttons().testFlag(Qt::LeftButton), ssLeft},
        {event.buttons().testFlag(Qt::RightButton), ssRight},
        {event.buttons().testFlag(Qt::MiddleButton), ssMiddle},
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

// The frame the window manager has put around a shown window.
QMargins FrameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// Centres a window, frame included, on the monitor that shows the main window, so that the
// players find it where they are looking.
void CentreOnTheMainWindowsScreen(QWidget& window, const QMargins& frame) {
    const TForm* main = Application ? Application->MainForm() : nullptr;
    const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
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

}  // namespace

TForm::TForm() : TWinControl(nullptr) {}

void TForm::SetCaption(const std::string& caption) {
    TWinControl::SetCaption(caption);
    setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetDesignBounds(int left, int top, int outerWidth, int outerHeight) {
    designPosition_ = {left, top};
    resize(outerWidth - 2 * DesignFrameWidth,
           outerHeight - 2 * DesignFrameWidth - DesignCaptionHeight);
    Resized();
}

void TForm::SetConstraints(const TSizeConstraints& constraints) {
    setMinimumSize(std::max(0, constraints.MinWidth - 2 * DesignFrameWidth),
                   std::max(0, constraints.MinHeight - 2 * DesignFrameWidth - DesignCaptionHeight));
}

void TForm::SetIcon(const char* path) {
    iconPath_ = path;
}

void TForm::BindMessage(unsigned msg, std::function<void(TMessage&)> handler) {
    messageHandlers_[msg] = std::move(handler);
}

void TForm::Dispatch(TMessage& message) {
    const auto handler = messageHandlers_.find(message.Msg);
    if (handler != messageHandlers_.end()) {
        handler->second(message);
    }
}

TControl* TForm::FindComponent(const std::string& name) {
    // TControl has no Q_OBJECT of its own, so Qt cannot find its instances by type.
    for (QWidget* widget : findChildren<QWidget*>()) {
        auto* control = dynamic_cast<TControl*>(widget);
        if (control && control->Name == name) {
            return control;
        }
    }
    return nullptr;
}

void TForm::ShowAtDesignPlace() {
    move(designPosition_);
    show();
    // Reading the icon at its sizes and handing it to the desktop takes a few milliseconds,
    // which the first frame need not wait for.
    if (QWindow* window = windowHandle(); window && !iconPath_.empty()) {
        new AfterFirstFrame(window,
                            [this] { setWindowIcon(ReadIcon(QString::fromStdString(iconPath_))); });
    }
}

void TForm::RoutePointer(const QMouseEvent& event) {
    const QPointF global = event.globalPosition();
    // The second press of a double click is a press like the first.
    const bool pressed =
        event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
    const bool leftReleased =
        event.type() == QEvent::MouseButtonRelease && event.button() == Qt::LeftButton;
    // A left release can go astray, for instance into a modal box; once the left button is
    // no longer held, the capture it began has ended, whatever became of its release.
    if (!leftReleased && !event.buttons().testFlag(Qt::LeftButton)) {
        ReleaseCapture();
    }
    if (pressed) {
        if (event.button() == Qt::LeftButton) {
            capture_ = ControlAt(global);
        }
        return;
    }
    TControl* target = capture_ ? capture_ : ControlAt(global);
    if (leftReleased) {
        ReleaseCapture();
    }
    if (!target) {
        return;
    }
    const QPointF local = target->mapFromGlobal(global);
    const int x = static_cast<int>(std::floor(local.x()));
    const int y = static_cast<int>(std::floor(local.y()));
    if (event.type() == QEvent::MouseMove && target->OnMouseMove) {
        target->OnMouseMove(target, ShiftOf(event), x, y);
    } else if (event.type() == QEvent::MouseButtonRelease && target->OnMouseUp) {
        if (const auto button = ButtonOf(event)) {
            target->OnMouseUp(target, *button, ShiftOf(event), x, y);
        }
    }
}

void TForm::ReleaseCapture() {
    capture_ = nullptr;
}

TControl* TForm::ControlAt(const QPointF& globalPosition) {
    for (QWidget* widget = QApplication::widgetAt(globalPosition.toPoint()); widget;
         widget = widget->parentWidget()) {
        auto* control = dynamic_cast<TControl*>(widget);
        if (control && control->OwnerForm() == this) {
            return control;
        }
    }
    return nullptr;
}

void TForm::resizeEvent(QResizeEvent*) {
    Resized();
    if (size() != resizedFor_) {
        resizedFor_ = size();
        if (OnResize) {
            OnResize(this);
        }
    }
}

void TForm::closeEvent(QCloseEvent* event) {
    // The window stays until the main loop has stopped, so that a move under way can
    // finish on screen; the loop then hides and destroys it.
    event->ignore();
    if (Application) {
        Application->Terminate();
    }
}

TApplication::TApplication(const char* programPath) {
    if (!QApplication::instance()) {
        qtArguments[0] = const_cast<char*>(programPath);
        qtApplication_ = std::make_unique<QApplication>(qtArgumentCount, qtArguments);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    title_ = ApplicationTitle(QApplication::applicationFilePath().toStdString());
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::Run() {
    TForm* main = MainForm();
    if (!main) {
        return;
    }
    main->ShowAtDesignPlace();
    while (!terminated_) {
        DispatchPostedMessages();
        if (!terminated_) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    main->hide();
    if (main->OnDestroy) {
        main->OnDestroy(main);
    }
    forms_.clear();
}

void TApplication::ProcessMessages() {
    DispatchPostedMessages();
    QApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::ReleaseCapture() {
    for (const auto& form : forms_) {
        form->ReleaseCapture();
    }
}

void TApplication::Post(TForm* target, const TMessage& message) {
    posted_.emplace_back(target, message);
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->wakeUp();
    }
}

void TApplication::DispatchPostedMessages() {
    while (!posted_.empty()) {
        auto [target, message] = posted_.front();
        posted_.pop_front();
        target->Dispatch(message);
    }
}

std::string ApplicationTitle(const std::string& programPath) {
    const QString name = QFileInfo(QString::fromStdString(programPath)).fileName();
    const QString stem = name.left(name.indexOf('.'));
    if (stem.isEmpty()) {
        return {};
    }
    return (stem.left(1) + stem.mid(1).toLower()).toStdString();
}

void PostMessage(TForm* handle, unsigned msg, int wParam, int lParam) {
    if (Application && handle) {
        Application->Post(handle, {msg, wParam, lParam});
    }
}

void Sleep(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void ShowMessage(const std::string& text) {
    if (!Application || Application->Terminated()) {
        return;
    }
    // A left press whose release the box takes would otherwise leave its control capturing.
    Application->ReleaseCapture();
    // The main window owns the box, so that window managers keep the box above it, list it
    // under the game and offer no way to minimise it on its own.
    TForm* owner = Application->MainForm();
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(Application->Title()),
                    QString::fromStdString(text), QMessageBox::Ok, owner);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // Some styles put an icon on the OK button; the box shows its text alone.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.setWindowModality(Qt::ApplicationModal);
    box.adjustSize();
    // The box's own frame is known only once the window manager has framed it; until then
    // the main window's frame is the best guess, and the box is centred again should its
    // own frame turn out otherwise.
    QMargins frame = owner && owner->isVisible() ? FrameOf(*owner) : QMargins();
    CentreOnTheMainWindowsScreen(box, frame);
    box.show();
    while (box.isVisible() && !Application->Terminated()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (FrameOf(box) != frame) {
            frame = FrameOf(box);
            CentreOnTheMainWindowsScreen(box, frame);
        }
    }
}
