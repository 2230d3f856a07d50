/*
 * Buffers input and output over file descriptors and keeps the reason when a system call fails.
 * Reading refills the whole buffer at once and throws on failure. Writing collects bytes until the
 * buffer is full or flushed, and the first write that fails stops all later ones. FlushOutput
 * turns the kept error number into text.
 */
#include "cli/command_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorvane::cli {

// Asked once, here, because the number of a closed descriptor can go to a file opened later, and a
// read would then take that file's bytes.
InputFromDescriptor::InputFromDescriptor(int fd)
    : fd_(fd), closed_(::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {}

InputFromDescriptor::int_type InputFromDescriptor::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (closed_) throw std::system_error(EBADF, std::generic_category());
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.get(), kStreamBufferSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        if (got == 0) return traits_type::eof();
        setg(buffer_.get(), buffer_.get(), buffer_.get() + got);
        return traits_type::to_int_type(*gptr());
    }
}

OutputToDescriptor::OutputToDescriptor(int fd) : fd_(fd) {
    setp(buffer_.get(), buffer_.get() + kStreamBufferSize);
}

OutputToDescriptor::~OutputToDescriptor() { WriteBuffered(); }

bool OutputToDescriptor::WriteBuffered() {
    const char* from = pbase();
    const char* const end = pptr();
    // A write may take fewer bytes than offered: when 4096 of 65536 are taken, the next turn
    // offers the other 61440. A signal (EINTR) only repeats the call.
    while (error_ == 0 && from < end) {
        const ssize_t put = ::write(fd_, from, static_cast<std::size_t>(end - from));
        if (put < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
        } else {
            from += put;
        }
    }
    // Emptied after a failure too: the bytes not written are dropped.
    setp(buffer_.get(), buffer_.get() + kStreamBufferSize);
    return error_ == 0;
}

OutputToDescriptor::int_type OutputToDescriptor::overflow(int_type c) {
    if (!WriteBuffered()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int OutputToDescriptor::sync() { return WriteBuffered() ? 0 : -1; }

std::string FlushOutput(std::ostream& out) {
    out.flush();
    int error = 0;
    if (const auto* fd_out = dynamic_cast<const OutputToDescriptor*>(out.rdbuf()))
        error = fd_out->error();
    if (out.good() && error == 0) return "";
    return error != 0 ? std::generic_category().message(error) : "the output stream failed";
}

}  // namespace quorvane::cli
