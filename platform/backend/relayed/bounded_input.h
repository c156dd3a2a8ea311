// Pending input with a fixed room, as the 16-bit system's input queue had: a pointer move
// replaces the move queued right before it (only the latest position matters), and when the
// room is full the oldest queued move gives way. With no move to give, what is lost depends on
// the queue: the newest input, as on a full system queue (LoseNewest), or the oldest, so that
// what was typed last arrives whole after a storm (LoseOldest). What is kept stays in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>

namespace win::backend {

enum class WhenFull { LoseNewest, LoseOldest };

template <class T, class IsMove>
class BoundedInput {
public:
    explicit BoundedInput(size_t room, IsMove isMove = IsMove(), WhenFull full = WhenFull::LoseNewest)
        : room_(room), isMove_(isMove), full_(full) {}

    // False when `item` was lost for want of room.
    bool Push(const T& item) {
        const bool move = isMove_(item);
        if (move && !items_.empty() && isMove_(items_.back())) {
            items_.back() = item;
            return true;
        }
        if (items_.size() >= room_) {
            ++lost_;
            if (moves_ > 0) {
                items_.erase(std::find_if(items_.begin(), items_.end(), isMove_));
                --moves_;
            } else if (full_ == WhenFull::LoseOldest && !items_.empty()) {
                items_.pop_front();
            } else {
                return false;
            }
        }
        items_.push_back(item);
        moves_ += move ? 1 : 0;
        return true;
    }

    bool Empty() const { return items_.empty(); }
    size_t Size() const { return items_.size(); }
    const T& Front() const { return items_.front(); }
    void Pop() {
        moves_ -= isMove_(items_.front()) ? 1 : 0;
        items_.pop_front();
    }
    void Clear() { items_.clear(), moves_ = 0; }
    // Items dropped or given way since the start.
    size_t Lost() const { return lost_; }

private:
    size_t room_;
    IsMove isMove_;
    WhenFull full_;
    std::deque<T> items_;
    size_t moves_ = 0;  // how many of items_ are moves: a full queue of keys is not searched
    size_t lost_ = 0;
};

}  // namespace win::backend
