#include "fileio/archive.h"

#include "platform/part_files.h"
#include "platform/regular_file.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int32_t g_file_version = 0;

Archive Archive::fromBytes(std::vector<uint8_t> bytes) {
    Archive a(Mode::Load);
    a.data_ = std::move(bytes);
    a.in_ = a.data_.data();
    a.in_size_ = a.total_size_ = a.data_.size();
    return a;
}

Archive Archive::toMemory() { return Archive(Mode::Store); }

namespace {

// Files from this size on are read while they are parsed; below it a thread does not pay.
constexpr size_t kReadAlongFrom = size_t(8) << 20;
constexpr size_t kReadChunk = size_t(4) << 20;
constexpr uint64_t kReadDone = uint64_t(1) << 63;

// A file this size or larger that a save replaces is let go off the saving thread: the kernel
// frees its cached pages when its last reference goes, tens of milliseconds for a large file.
constexpr off_t kReleaseAlongFrom = off_t(8) << 20;

// A reference to the file now at `path`, kept across its replacement, when it is large enough to
// be worth releasing elsewhere; -1 otherwise.
int hold_replaced_file(const std::string& path) {
    // Only a regular file is opened (a pipe or a device could block or act on the open), and
    // without blocking should it change in between.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_size < kReleaseAlongFrom) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kReleaseAlongFrom) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void release_in_background(int fd) {
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

}  // namespace

// A large file is mapped rather than copied: its pages are the system's cache, which a later open
// of the same file finds again, and what a reader has passed is dropped from the mapping (a page
// read again comes back from the file). The bytes that are there count up in `state` as this
// thread brings in the mapping's pages ahead of the parser; its top bit says that has ended (with
// all of the file or, after an error or a file that shrank, with less). The thread then stays to
// drop the pages before `released`, woken by `ticket`, off the threads that decode.
struct Archive::FileReader {
    std::atomic<uint64_t> state{0};
    std::atomic<size_t> released{0};
    std::atomic<uint32_t> ticket{0};
    std::atomic<bool> stop{false};
    uintptr_t given_back = 0;  // the end of the pages dropped so far
    std::thread thread;

    ~FileReader() {
        stop = true;
        wake();
        if (thread.joinable()) thread.join();
    }

    void wake() {
        ticket.fetch_add(1, std::memory_order_release);
        ticket.notify_all();
    }

    void run(uint8_t* base, size_t size) {
        size_t got = 0;
        while (got < size && !stop) {
            const size_t n = std::min(kReadChunk, size - got);
            if (::madvise(base + got, n, MADV_POPULATE_READ) != 0) {
                if (errno == EINTR) continue;
                // A system without it: the parser's own reads bring the pages in. Any other
                // failure (the file shrank under the mapping) ends the input here.
                if (errno == EINVAL) got = size;
                break;
            }
            got += n;
            state.store(got, std::memory_order_release);
            state.notify_all();
        }
        state.store(got | kReadDone, std::memory_order_release);
        state.notify_all();
        while (!stop) {
            const uint32_t seen = ticket.load(std::memory_order_acquire);
            giveBack(base, released.load(std::memory_order_acquire));
            ticket.wait(seen, std::memory_order_acquire);
        }
    }

    // Drops the whole pages of the mapping at `base` that lie before `offset`.
    void giveBack(uint8_t* base, size_t offset) {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const uintptr_t start = reinterpret_cast<uintptr_t>(base);
        const uintptr_t end = (start + offset) / page * page;
        const uintptr_t from = std::max<uintptr_t>(start, given_back);
        if (end <= from) return;
        // Advice only: should it fail, the pages just stay mapped.
        ::madvise(reinterpret_cast<void*>(from), end - from, MADV_DONTNEED);
        given_back = end;
    }
};

void Archive::releaseBefore(size_t offset) {
    if (!reader_) return;
    offset = std::min(offset, total_size_);
    size_t at = reader_->released.load(std::memory_order_relaxed);
    while (at < offset && !reader_->released.compare_exchange_weak(at, offset, std::memory_order_acq_rel)) {
    }
    if (at >= offset) return;
    reader_->wake();
}

bool Archive::arrives(size_t n) {
    if (n <= in_size_ - pos_) return true;
    if (!reader_) return false;
    for (;;) {
        const uint64_t state = reader_->state.load(std::memory_order_acquire);
        in_size_ = static_cast<size_t>(state & ~kReadDone);
        if (n <= in_size_ - pos_) return true;
        if (state & kReadDone) {
            if (in_size_ < total_size_) lost();  // the file shrank under the mapping
            return false;
        }
        reader_->state.wait(state, std::memory_order_acquire);
    }
}

bool Archive::needArriving(size_t n) {
    if (ok_ && mode_ == Mode::Load && arrives(n)) return true;
    ok_ = false;
    return false;
}

void Archive::lost() const {
    ok_ = false;
    if (!refusal_) refusal_ = {FileRefusal::Unreadable, EIO};
}

void Archive::checkMapping() const {
    if (!mapping_->intact()) return lost();
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    struct stat st {};
    if (mapped_source_ && total_size_ > 0 && pos_ > (total_size_ - 1) / page * page &&
        ::fstat(::fileno(mapped_source_), &st) == 0 && static_cast<uint64_t>(st.st_size) < total_size_)
        lost();
}

void Archive::waitForAll() {
    if (reader_) arrives(total_size_ - pos_);
}

Archive Archive::openRead(const std::string& path) {
    Archive a(Mode::Load);
    a.path_ = path;
    uint64_t size = 0;
    std::FILE* in = open_regular_file(path, &a.refusal_, &size);
    if (!in) {
        a.ok_ = false;
        return a;
    }
    const size_t n = static_cast<size_t>(size);
    if (n >= kReadAlongFrom) {
        // Mapped with the guard that turns a cut under the mapping into zeros and a failure; where
        // it cannot be mapped the file is read as a small one is.
        auto mapping = std::make_unique<CMappedFile>();
        if (mapping->open(path) && !mapping->view().empty()) {
            a.mapped_source_ = in;
            a.mapping_ = std::move(mapping);
            uint8_t* at = reinterpret_cast<uint8_t*>(const_cast<char*>(a.mapping_->view().data()));
            const size_t mapped = a.mapping_->view().size();
            a.in_ = at;
            a.total_size_ = mapped;
            try {
                a.reader_ = std::make_unique<FileReader>();
                a.reader_->thread = std::thread(&FileReader::run, a.reader_.get(), at, mapped);
            } catch (const std::system_error&) {
                a.reader_.reset();  // no thread to be had: the parser brings the pages in itself
                a.in_size_ = mapped;
            }
            return a;
        }
    }
    a.file_.reset(new (std::nothrow) uint8_t[n > 0 ? n : 1]);
    if (!a.file_) {
        std::fclose(in);
        a.refusal_ = {FileRefusal::OutOfMemory, 0};
        a.ok_ = false;
        return a;
    }
    a.in_ = a.file_.get();
    a.total_size_ = n;
    if (n > 0 && std::fread(a.file_.get(), 1, n, in) != n) {
        a.file_.reset();
        a.in_ = nullptr;
        a.total_size_ = 0;
        a.refusal_ = {FileRefusal::Unreadable, errno};
        a.ok_ = false;
    } else {
        a.in_size_ = n;
    }
    std::fclose(in);
    return a;
}

namespace {

constexpr size_t kFileChunk = size_t(1) << 20;
// A file's buffer starts small so that writing a small file clears little memory.
constexpr size_t kFirstFileChunk = size_t(64) << 10;

std::string part_path(const std::string& path) { return part_file_path(path); }

}  // namespace

Archive Archive::openWrite(const std::string& path) {
    Archive a(Mode::Store);
    a.path_ = path;
    remove_stale_part_files(path);
    a.out_ = std::fopen(part_path(path).c_str(), "wb");
    if (!a.out_) {
        a.write_error_ = errno;
        a.ok_ = false;
    }
    a.data_.resize(kFirstFileChunk);
    return a;
}

Archive::Archive(Mode mode) : mode_(mode) {}

Archive::Archive(Archive&& other) noexcept : mode_(other.mode_) { *this = std::move(other); }

Archive& Archive::operator=(Archive&& other) noexcept {
    if (this == &other) return *this;
    abandon();
    reader_.reset();  // it writes into the buffer about to go
    if (mapped_source_) std::fclose(mapped_source_);
    mapped_source_ = std::exchange(other.mapped_source_, nullptr);
    mode_ = other.mode_;
    data_ = std::move(other.data_);
    file_ = std::move(other.file_);
    mapping_ = std::move(other.mapping_);
    reader_ = std::move(other.reader_);
    in_ = std::exchange(other.in_, nullptr);
    in_size_ = std::exchange(other.in_size_, 0);
    total_size_ = std::exchange(other.total_size_, 0);
    end_ = std::exchange(other.end_, 0);
    pos_ = std::exchange(other.pos_, 0);
    path_ = std::move(other.path_);
    scratch_ = std::move(other.scratch_);
    ok_ = other.ok_;
    refusal_ = other.refusal_;
    write_error_ = other.write_error_;
    closed_ = other.closed_;
    out_ = std::exchange(other.out_, nullptr);
    return *this;
}

Archive::~Archive() {
    abandon();
    if (mapped_source_) std::fclose(mapped_source_);
}

void Archive::abandon() {
    if (!out_) return;
    std::fclose(out_);
    out_ = nullptr;
    std::error_code ec;
    std::filesystem::remove(part_path(path_), ec);
}

void Archive::flush() {
    if (out_ && ok_ && end_ > 0 && std::fwrite(data_.data(), 1, end_, out_) != end_) {
        write_error_ = errno;
        ok_ = false;
    }
    end_ = 0;
}

void Archive::grow(size_t n) {
    if (!path_.empty()) {
        // A file's buffer doubles up to one chunk; a larger piece goes out at once.
        flush();
        const size_t want = std::max(n, std::min(kFileChunk, data_.size() * 2));
        if (want > data_.size()) data_.resize(want);
        return;
    }
    data_.resize(std::max({data_.size() * 2, end_ + n, size_t(4096)}));
}

std::string Archive::readText(size_t max_bytes) {
    int32_t n = readInt32();
    if (!ok_) return {};
    if (n < 0 || static_cast<size_t>(n) > max_bytes || !need(static_cast<size_t>(n))) {
        ok_ = false;
        return {};
    }
    std::string_view raw(reinterpret_cast<const char*>(in_ + pos_), static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return gbk_to_utf8(raw);
}

bool Archive::readBytes(void* out, size_t n) {
    if (!need(n)) return false;
    if (n) std::memcpy(out, in_ + pos_, n);
    pos_ += n;
    return true;
}

size_t Archive::peek(void* out, size_t n) {
    if (mode_ != Mode::Load) return 0;
    n = std::min(n, remaining());
    if (!arrives(n)) n = std::min(n, in_size_ - pos_);
    if (n) std::memcpy(out, in_ + pos_, n);
    return n;
}

bool Archive::skip(size_t n) {
    if (!need(n)) return false;
    pos_ += n;
    return true;
}

int32_t Archive::readCount(int32_t max, size_t min_item_bytes) {
    int32_t n = readInt32();
    if (!ok_) return -1;
    if (n < 0 || n > max ||
        (min_item_bytes && static_cast<size_t>(n) > remaining() / min_item_bytes)) {
        ok_ = false;
        return -1;
    }
    return n;
}

void Archive::writeText(std::string_view utf8) {
    std::string gbk = utf8_to_gbk(utf8);
    writeInt32(static_cast<int32_t>(gbk.size()));
    writeBytes(gbk.data(), gbk.size());
}

void Archive::writeBytes(const void* data, size_t n) { put(data, n); }

uint8_t* Archive::appendSpace(size_t n) {
    if (mode_ != Mode::Store) {
        ok_ = false;
        scratch_.resize(n);
        return scratch_.data();
    }
    if (data_.size() - end_ < n) grow(n);
    uint8_t* room = data_.data() + end_;
    end_ += n;
    return room;
}

bool Archive::close() {
    if (mode_ != Mode::Store || path_.empty()) return ok();
    if (closed_) return ok_;
    closed_ = true;
    flush();
    if (!out_ || !ok_) {
        abandon();
        return ok_ = false;
    }
    // On the disk before the rename: a crash after it finds the new file whole.
    write_error_ = finish_part_file(out_);
    out_ = nullptr;
    std::error_code ec;
    const std::string tmp = part_path(path_);
    if (write_error_) {
        std::filesystem::remove(tmp, ec);
        return ok_ = false;
    }
    const int replaced = hold_replaced_file(path_);
    std::filesystem::rename(tmp, path_, ec);
    release_in_background(replaced);
    if (ec) {
        write_error_ = ec.value();
        std::filesystem::remove(tmp, ec);
        return ok_ = false;
    }
    return true;
}

void Archive::readHeader(bool rewind_on_zero) {
    g_file_version = 0;
    if (arrives(7) && std::memcmp(in_ + pos_, "ver", 3) == 0) {
        const size_t start = pos_;
        pos_ += 3;
        g_file_version = readInt32();
        if (g_file_version == 0 && rewind_on_zero) pos_ = start;
    }
}

void Archive::writeHeader(int32_t version) {
    writeBytes("ver", 3);
    writeInt32(version);
    g_file_version = version;
}
