#pragma once
// The standard streams of the command line, with their failures made visible:
// a read error on standard input is an error with its reason (never the end
// of an empty text), and a failed write is found when the output is flushed.

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace quorvane::cli {

// The size of each stream's buffer. The buffers are on the heap and never
// zeroed: main holds both streams, and on its stack they cost some 30 page faults
// at every start, since the stack's guard probes touch every page of a frame.
inline constexpr std::size_t kStreamBufferSize = 65536;

// A read buffer over a file descriptor. A read that fails throws
// std::system_error with the reason; an istream over it with badbit in its
// exceptions() passes that error on. A descriptor that is closed fails the
// same way ("Bad file descriptor").
class InputFromDescriptor : public std::streambuf {
public:
    explicit InputFromDescriptor(int fd);

protected:
    int_type underflow() override;

private:
    int fd_;
    bool closed_;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kStreamBufferSize);
};

// A write buffer over a file descriptor that keeps the reason of the first
// write that failed (a full disk, a pipe whose reader is gone).
class OutputToDescriptor : public std::streambuf {
public:
    explicit OutputToDescriptor(int fd);
    ~OutputToDescriptor() override;
    OutputToDescriptor(const OutputToDescriptor&) = delete;
    OutputToDescriptor& operator=(const OutputToDescriptor&) = delete;

    // Why a write failed; 0 when none has.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool WriteBuffered();

    int fd_;
    int error_ = 0;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kStreamBufferSize);
};

// Flushes `out` and says why the output could not be written, "" when it was.
std::string FlushOutput(std::ostream& out);

}  // namespace quorvane::cli
