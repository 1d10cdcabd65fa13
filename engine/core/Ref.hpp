// Reference counting with an autorelease pool drained once a frame.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

/// Base of every engine object that the scene graph owns.
/// A new object holds one reference; `autorelease()` hands that reference to the pool,
/// which drops it at the end of the frame unless someone retained the object meanwhile.
///
///     auto* s = new (std::nothrow) Sprite();   // refs = 1
///     s->autorelease();                        // pool will release it after this frame
///     layer->addChild(s);                      // layer retains: refs = 2, survives the drain
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++m_refs; }
    void release();
    Ref* autorelease();
    [[nodiscard]] int referenceCount() const { return m_refs; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    int m_refs = 1;
};

/// The pool of objects whose release is deferred to the end of the frame.
class AutoreleasePool {
public:
    static void add(Ref* obj);
    /// Releases every object added since the last drain (objects released during the
    /// drain that add themselves again are kept for the next one).
    static void drain();
    [[nodiscard]] static std::size_t size();
};

/// Owning pointer for engine internals: retains on copy, releases on destruction.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p) { // NOLINT(google-explicit-constructor): reads like a plain pointer
        if (m_p) {
            m_p->retain();
        }
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr(RefPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~RefPtr() {
        if (m_p) {
            m_p->release();
        }
    }
    [[nodiscard]] T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const RefPtr& o) const { return m_p == o.m_p; }
    bool operator==(const T* o) const { return m_p == o; }

private:
    T* m_p = nullptr;
};

} // namespace eng
