/*
 * Keeps handles and their list pointing at each other, so that either may go first. An entry
 * stores its handle's address, which moved() updates when the handle moves; detaching goes through
 * remove() by id, and the list's destructor clears the handles still attached. An entry removed
 * during a round stays as a hole until compact() drops it.
 */
#include "pc/attachment.h"

#include <algorithm>

namespace pc {

Attachment::Attachment(Attachment&& other) noexcept : list_(std::exchange(other.list_, nullptr)), id_(other.id_) {
    if (list_ != nullptr) list_->moved(id_, this);
}

Attachment& Attachment::operator=(Attachment&& other) noexcept {
    if (this != &other) {
        // The old place goes first, while id_ still names it.
        detach();
        list_ = std::exchange(other.list_, nullptr);
        id_ = other.id_;
        if (list_ != nullptr) list_->moved(id_, this);
    }
    return *this;
}

void Attachment::detach() {
    // list_ is cleared before remove() runs, so detaching this handle again from changing() does
    // nothing.
    if (list_ != nullptr) std::exchange(list_, nullptr)->remove(id_);
}

AttachmentList::~AttachmentList() {
    for (Entry& entry : entries_) {
        if (entry.member != nullptr) entry.handle->list_ = nullptr;
    }
}

Attachment AttachmentList::add(void* member) {
    changing();
    const std::size_t id = nextId_++;
    Attachment handle(*this, id);
    entries_.push_back(Entry{member, &handle, id});
    ++live_;
    return handle;  // no copy elision is counted on: the move constructor tells the list
}

AttachmentList::Entry* AttachmentList::find(std::size_t id) {
    for (Entry& entry : entries_) {
        if (entry.id == id && entry.member != nullptr) return &entry;
    }
    return nullptr;
}

void AttachmentList::moved(std::size_t id, Attachment* handle) {
    if (Entry* entry = find(id)) entry->handle = handle;
}

void AttachmentList::remove(std::size_t id) {
    Entry* entry = find(id);
    if (entry == nullptr) return;
    changing();
    entry = find(id);  // changing() may have attached or detached others
    if (entry == nullptr) return;
    --live_;
    // each() walks by index up to a count taken at its start; erasing now would shift later
    // members under it.
    if (walking_ > 0) {
        entry->member = nullptr;
        holes_ = true;
        return;
    }
    entries_.erase(entries_.begin() + (entry - entries_.data()));
}

void AttachmentList::compact() {
    std::erase_if(entries_, [](const Entry& entry) { return entry.member == nullptr; });
    holes_ = false;
}

}  // namespace pc
