// Reference counting and the per-frame autorelease pool.
#include "core/Ref.hpp"

#include <cassert>

namespace eng {

namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects = [] {
        std::vector<Ref*> v;
        v.reserve(256);
        return v;
    }();
    return objects;
}
} // namespace

Ref::~Ref() = default;

void Ref::release() {
    assert(m_refs > 0);
    if (--m_refs == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* obj) {
    pool().push_back(obj);
}

void AutoreleasePool::drain() {
    auto& objects = pool();
    // Swap out first: a destructor may autorelease more objects.
    static std::vector<Ref*> draining;
    draining.swap(objects);
    for (Ref* obj : draining) {
        obj->release();
    }
    draining.clear();
}

std::size_t AutoreleasePool::size() {
    return pool().size();
}

} // namespace eng
