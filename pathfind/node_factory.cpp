// The node pool: one block of nodes, allocated up front.
#include "pathfind/node_factory.h"

#include "pathfind/new_array_internal.h"

NodeFactory::~NodeFactory()
{
    delete_all();
}

void NodeFactory::delete_all()
{
    if (m_owns_nodes)
        delete[] nodes;
    m_owns_nodes = true;
    nodes = nullptr;
    count = 0;
    used = 0;
}

int NodeFactory::reserve(uint32_t n)
{
    if (n == 0)
        return 0;
    delete_all();
    // Node is a plain record: new[] leaves the block as the allocator gave it,
    // so its pages are only touched as nodes are handed out.
    nodes = pathfind_detail::new_array<Node>(n);
    if (nodes == nullptr)
        return 0;
    count = n;
    return 1;
}

int NodeFactory::reserve(uint32_t n, Node* storage)
{
    if (n == 0)
        return 0;
    delete_all();
    if (storage == nullptr)
        return 0;
    nodes = storage;
    m_owns_nodes = false;
    count = n;
    return 1;
}

int NodeFactory::reserve_count(uint32_t n)
{
    if (n == 0)
        return 0;
    delete_all();
    count = n;
    return 1;
}
