#include "platform/mapped_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The mappings open now, for the SIGBUS handler: a fault inside one is a page the file lost.
constexpr int kGuardSlots = 64;
struct GuardSlot {
    std::atomic<uintptr_t> begin{0}, end{0};
    std::atomic<bool> cut{false};
    std::atomic<bool> taken{false};
};
GuardSlot g_guard_slots[kGuardSlots];
struct sigaction g_previous_bus_action {};

void on_bus_error(int signal, siginfo_t* info, void* context) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (GuardSlot& s : g_guard_slots) {
        const uintptr_t begin = s.begin.load(std::memory_order_acquire), end = s.end.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= end) continue;
        // Zero pages from the lost one to the mapping's end: the read goes on, over no file.
        const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const uintptr_t from = at & ~(page - 1);
        if (mmap(reinterpret_cast<void*>(from), end - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
            MAP_FAILED)
            break;
        s.cut.store(true, std::memory_order_release);
        return;
    }
    // Not ours: as it would have gone without this handler.
    if (g_previous_bus_action.sa_flags & SA_SIGINFO) {
        if (g_previous_bus_action.sa_sigaction) {
            g_previous_bus_action.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_previous_bus_action.sa_handler != SIG_DFL && g_previous_bus_action.sa_handler != SIG_IGN) {
        g_previous_bus_action.sa_handler(signal);
        return;
    }
    std::signal(SIGBUS, SIG_DFL);  // the faulting read comes again and ends the process
}

void install_bus_handler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = on_bus_error;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous_bus_action);
    });
}

int take_guard_slot(const char* data, size_t size) {
    for (int i = 0; i < kGuardSlots; ++i) {
        bool expected = false;
        if (!g_guard_slots[i].taken.compare_exchange_strong(expected, true)) continue;
        GuardSlot& s = g_guard_slots[i];
        s.cut.store(false);
        s.end.store(reinterpret_cast<uintptr_t>(data) + size, std::memory_order_release);
        s.begin.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
        return i;
    }
    return -1;
}

}  // namespace

bool CMappedFile::open(const std::string& path, FileRefusal* refusal) {
    close();
    uint64_t size = 0;
    const int fd = open_regular_file_descriptor(path, refusal, &size);
    if (fd < 0) return false;
    if (size == 0) {
        ::close(fd);
        return true;
    }
    install_bus_handler();
    void* p = size > SIZE_MAX ? MAP_FAILED : mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    const int error = errno;
    ::close(fd);
    if (p == MAP_FAILED) {
        if (refusal) *refusal = error == ENOMEM ? FileRefusal{FileRefusal::OutOfMemory, 0} : FileRefusal{FileRefusal::Unreadable, error};
        return false;
    }
    // Read front to back: the kernel reads ahead and lets pages behind go first.
    madvise(p, static_cast<size_t>(size), MADV_SEQUENTIAL);
    data_ = static_cast<const char*>(p);
    size_ = static_cast<size_t>(size);
    slot_ = take_guard_slot(data_, size_);
    if (slot_ < 0) {
        // Every guard taken: more files open at once than any reader keeps.
        close();
        if (refusal) *refusal = {FileRefusal::OutOfMemory, 0};
        return false;
    }
    return true;
}

bool CMappedFile::intact() const { return slot_ < 0 || !g_guard_slots[slot_].cut.load(std::memory_order_acquire); }

void CMappedFile::close() {
    if (slot_ >= 0) {
        GuardSlot& s = g_guard_slots[slot_];
        s.begin.store(0, std::memory_order_release);
        s.end.store(0, std::memory_order_release);
        s.taken.store(false, std::memory_order_release);
        slot_ = -1;
    }
    if (data_) munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}
