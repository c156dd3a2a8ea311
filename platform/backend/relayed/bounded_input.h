// Pending input with a fixed room, as the 16-bit system's input queue had: a pointer move
// replaces the move queued right before it (only the latest position matters), and when the
// room is full the oldest queued move gives way; with no move to give, the newest input is lost,
// as on a full system queue. Key presses already queued are never dropped for later input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>

namespace win::backend {

template <class T, class IsMove>
class BoundedInput {
public:
    explicit BoundedInput(size_t room, IsMove isMove = IsMove()) : room_(room), isMove_(isMove) {}

    // False when `item` was lost for want of room.
    bool Push(const T& item) {
        const bool move = isMove_(item);
        if (move && !items_.empty() && isMove_(items_.back())) {
            items_.back() = item;
            return true;
        }
        if (items_.size() >= room_) {
            // A queue full of keys and buttons (a flood of them) is not searched for a move.
            if (moves_ == 0) {
                ++lost_;
                return false;
            }
            items_.erase(std::find_if(items_.begin(), items_.end(), isMove_));
            --moves_;
            ++lost_;
        }
        items_.push_back(item);
        moves_ += move;
        return true;
    }

    bool Empty() const { return items_.empty(); }
    size_t Size() const { return items_.size(); }
    const T& Front() const { return items_.front(); }
    void Pop() {
        moves_ -= isMove_(items_.front());
        items_.pop_front();
    }
    void Clear() { items_.clear(), moves_ = 0; }
    // Items dropped or given way since the start.
    size_t Lost() const { return lost_; }

private:
    size_t room_;
    IsMove isMove_;
    std::deque<T> items_;
    size_t moves_ = 0;  // of items_
    size_t lost_ = 0;
};

}  // namespace win::backend
