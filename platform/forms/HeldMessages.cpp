/*
 * Keeps a stack of holders through s_current: hold() gives a text to the newest, and show() or the
 * destructor puts the one before it back.
 */
#include "platform/forms/HeldMessages.h"

#include "platform/forms/Dialogs.h"

#include <utility>

namespace plat {

namespace {

HeldMessages* s_current = nullptr;

} // namespace

HeldMessages::HeldMessages() : m_previous(s_current) {
    s_current = this;
}

HeldMessages::~HeldMessages() {
    if (m_holding)
        s_current = m_previous;
}

void HeldMessages::show() {
    if (!m_holding)
        return;
    m_holding = false;
    // Must come before the loop: showMessage() asks hold() again, and this holder would take its
    // own texts back. An outer holder may take them instead.
    s_current = m_previous;
    const QStringList texts = std::exchange(m_texts, {});
    for (const QString& text : texts)
        showMessage(text);
}

bool HeldMessages::hold(const QString& text) {
    if (!s_current)
        return false;
    s_current->m_texts << text;
    return true;
}

} // namespace plat
