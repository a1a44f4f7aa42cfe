#include "ui/key_preview.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include "ui/top_row_places.h"

namespace vornic::ui {

KeyPreview::KeyPreview(QWidget& window, std::function<void(std::int16_t)> handler)
    : window_(&window), handler_(std::move(handler)) {
    // On the application, filtering for the window's QWindow: each key press reaches the
    // QWindow once, before Qt hands it to the focused widget (and perhaps its parents).
    QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || window_ == nullptr ||
        watched != window_->windowHandle()) {
        return false;
    }
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Tab and Shift+Tab only move the focus; they type nothing into the window.
    if (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab) {
        return false;
    }
    // The 17 places of the top row play by place, whatever the layout types there (on a
    // French keyboard the key of 1 types &). With a modifier held, and for every other key,
    // the character typed decides: Esc 27, Backspace 8, Enter 13, and nothing for a key
    // that types no text. A text of several characters plays each.
    const bool modifierHeld = (keyEvent->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
    if (const auto place = TopRowCharacterAt(keyEvent->nativeScanCode(), modifierHeld)) {
        handler_(*place);
        return false;
    }
    const QString text = keyEvent->text();
    for (const QChar character : text) {
        handler_(static_cast<std::int16_t>(character.unicode()));
    }
    return false;
}

}  // namespace vornic::ui
