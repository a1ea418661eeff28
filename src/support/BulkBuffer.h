#pragma once
// Scratch memory for work over a whole list (the keys of a sort), mapped with all its pages
// at once. Memory touched page by page costs one fault per page; on virtual machines a fault
// can cost several microseconds, so the first touch of a few dozen megabytes takes longer than
// the work done in them. Mapped in one call, the pages cost a fraction of that. Small buffers
// come from the heap as usual.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

template <class T>
class TBulkBuffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "a bulk buffer holds plain values only");

public:
    TBulkBuffer() = default;
    explicit TBulkBuffer(size_t count) { Resize(count); }
    ~TBulkBuffer() { Release(); }
    TBulkBuffer(const TBulkBuffer &) = delete;
    TBulkBuffer &operator=(const TBulkBuffer &) = delete;

    // Room for count values, their contents undefined; what was there before is dropped.
    void Resize(size_t count)
    {
        Release();
        if (count == 0)
            return;
        m_bytes = count * sizeof(T);
        void *memory = nullptr;
        if (m_bytes >= kMappedFrom) {
            memory = ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            m_mapped = memory != MAP_FAILED;
            if (!m_mapped)
                memory = nullptr;
        }
        if (!memory)
            memory = std::malloc(m_bytes);
        if (!memory)
            throw std::bad_alloc();
        m_data = static_cast<T *>(memory);
        m_count = count;
    }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    size_t size() const { return m_count; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_count; }

private:
    static constexpr size_t kMappedFrom = size_t(1) << 20;

    void Release()
    {
        if (m_mapped)
            ::munmap(m_data, m_bytes);
        else
            std::free(m_data);
        m_data = nullptr;
        m_count = 0;
        m_bytes = 0;
        m_mapped = false;
    }

    T *m_data = nullptr;
    size_t m_count = 0;
    size_t m_bytes = 0;
    bool m_mapped = false;
};
