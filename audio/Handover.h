// Hands things from one thread to another without either waiting: a ring of
// fixed room that one thread puts into and one thread takes from (the
// taking side may move from thread to thread while something else, such as
// the sound server's lock, keeps its turns apart). Neither side locks or
// allocates, so the output's thread can take the pieces of a stream from the
// window's thread and give the passed ones back to be freed there.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

template <typename T, std::size_t Room>
class Handover {
public:
    // False, leaving `item` where it is, when the ring is full.
    bool Put(T item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == Room) {
            return false;
        }
        items_[tail % Room] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // False when there is nothing to take.
    bool Take(T& item) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return false;
        }
        item = items_[head % Room];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    static constexpr std::size_t kRoom = Room;

private:
    std::array<T, Room> items_{};
    // Counts of items put and taken; they wrap together, so their difference
    // is what the ring holds.
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};
