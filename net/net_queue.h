// The multiplayer object's queues: doubly linked lists with a count, one
// node allocation per value. Values join at the tail and usually leave from
// the head; any node can be taken out where it stands.
#pragma once

#include <cstdint>
#include <utility>

template<typename T>
struct NetQueueNode {
    NetQueueNode* prev = nullptr;
    NetQueueNode* next = nullptr;
    T value;

    template<typename... A>
    explicit NetQueueNode(A&&... args)
        : value(std::forward<A>(args)...)
    {
    }
};

template<typename T>
struct NetQueue {
    using Node = NetQueueNode<T>;

    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t count = 0;

    NetQueue() = default;
    NetQueue(NetQueue const&) = delete;
    NetQueue& operator=(NetQueue const&) = delete;
    ~NetQueue() { clear(); }

    bool empty() const { return count == 0; }

    template<typename... A>
    T& emplace_back(A&&... args)
    {
        Node* n = new Node(std::forward<A>(args)...);
        n->prev = tail;
        if (tail)
            tail->next = n;
        else
            head = n;
        tail = n;
        ++count;
        return n->value;
    }

    // Frees the node and returns the one after it.
    Node* erase(Node* n)
    {
        Node* next = n->next;
        if (n->prev)
            n->prev->next = next;
        else
            head = next;
        if (next)
            next->prev = n->prev;
        else
            tail = n->prev;
        --count;
        delete n;
        return next;
    }

    // Moves the head's (or the tail's) value out; false when empty.
    bool pop_front(T& out)
    {
        if (!head)
            return false;
        out = std::move(head->value);
        erase(head);
        return true;
    }

    bool pop_back(T& out)
    {
        if (!tail)
            return false;
        out = std::move(tail->value);
        erase(tail);
        return true;
    }

    void clear()
    {
        while (head)
            erase(head);
    }

    template<typename F>
    Node* find(F const& matches) const
    {
        for (Node* n = head; n; n = n->next) {
            if (matches(n->value))
                return n;
        }
        return nullptr;
    }
};
