// The pool of floating text messages: an active list of the messages on
// screen and a free list of those given back, reused last in, first out.
#include "base/Log.h"
#include "shell/GameManagerBase.h"
#include "shell/TextMessage.h"

TextMessage* GameManagerBase::ShowTextMessage(const std::string& text, const kite::Vec2& position,
                                              kite::Node* parent, int z, float lifetime) {
    TextMessage* message = nullptr;
    if (!m_freeTextMessages.IsEmpty()) {
        message = m_freeTextMessages.RemoveBack();
    } else {
        message = TextMessage::create();
        if (message == nullptr) {
            kite::log("GameManagerBase::ShowTextMessage: no message for \"%s\"", text.c_str());
            return nullptr;
        }
        message->retain();
    }
    message->Show(text, position, parent, z, lifetime);
    m_activeTextMessages.PushBack(message);
    return message;
}

void GameManagerBase::ReleaseTextMessage(TextMessage* message) {
    // Pooling a message that is not on screen would put it in the free list
    // twice and hand it out twice.
    List<TextMessage*>::Iterator found = m_activeTextMessages.Find(message);
    if (found.GetNode() == nullptr) {
        kite::log("GameManagerBase::ReleaseTextMessage: the message is not shown");
        return;
    }
    message->Remove();
    m_activeTextMessages.Remove(found);
    m_freeTextMessages.PushBack(message);
}

void GameManagerBase::ReleaseAllTextMessages() {
    while (!m_activeTextMessages.IsEmpty()) {
        TextMessage* message = m_activeTextMessages.RemoveBack();
        message->Remove();
        m_freeTextMessages.PushBack(message);
    }
}

void GameManagerBase::DestroyTextMessages() {
    for (List<TextMessage*>::Node* node = m_freeTextMessages.front; node != nullptr; node = node->next) {
        node->value->Destroy();
        node->value->release();
    }
    while (!m_freeTextMessages.IsEmpty()) m_freeTextMessages.RemoveBack();
}
