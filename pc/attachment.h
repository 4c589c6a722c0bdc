// Observers, listeners and sinks attached to a part of the machine: as many
// as want to, each for as long as its handle lives. The part keeps an
// Attachments<T> and hands out Attachment handles; a handle detaches on
// destruction, whichever of the two goes first, and the order in which
// handles come and go does not matter.
//
//   Attachment retraces_ = machine.vga().attachRetraceListener(*this);
//
// The list changes only when something attaches or detaches; telling the
// members (forEach) allocates nothing. A member may detach itself, or
// another, from inside the call: the rest of that round skips it.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace pc {

class AttachmentList;

// One member's place in a list; detached when the handle goes.
class Attachment {
public:
    Attachment() = default;
    ~Attachment() { detach(); }
    Attachment(Attachment&& other) noexcept;
    Attachment& operator=(Attachment&& other) noexcept;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    void detach();
    bool attached() const { return list_ != nullptr; }

private:
    friend class AttachmentList;
    Attachment(AttachmentList& list, std::size_t id) : list_(&list), id_(id) {}

    AttachmentList* list_ = nullptr;
    std::size_t id_ = 0;
};

// The untyped list under Attachments<T>.
class AttachmentList {
public:
    AttachmentList() = default;
    virtual ~AttachmentList();  // the handles still out are left detached
    AttachmentList(const AttachmentList&) = delete;
    AttachmentList& operator=(const AttachmentList&) = delete;

    bool empty() const { return live_ == 0; }
    std::size_t size() const { return live_; }

protected:
    [[nodiscard]] Attachment add(void* member);
    // Called just before a member is added or removed (not when the list goes).
    virtual void changing() {}

    template <typename Call>
    void each(Call&& call) {
        if (live_ == 0) return;
        ++walking_;
        const std::size_t count = entries_.size();  // those attached during the round wait for the next
        for (std::size_t i = 0; i < count; ++i) {
            if (void* member = entries_[i].member) call(member);
        }
        if (--walking_ == 0 && holes_) compact();
    }

private:
    friend class Attachment;
    struct Entry {
        void* member = nullptr;  // nullptr: detached during a round
        Attachment* handle = nullptr;
        std::size_t id = 0;
    };
    Entry* find(std::size_t id);
    void remove(std::size_t id);
    void moved(std::size_t id, Attachment* handle);
    void compact();

    std::vector<Entry> entries_;
    std::size_t live_ = 0;
    std::size_t nextId_ = 1;
    int walking_ = 0;
    bool holes_ = false;
};

template <typename T>
class Attachments : public AttachmentList {
public:
    [[nodiscard]] Attachment attach(T& member) { return add(&member); }
    // call(T&) for each member, in the order attached.
    template <typename Call>
    void forEach(Call&& call) {
        each([&](void* member) { call(*static_cast<T*>(member)); });
    }
};

}  // namespace pc
