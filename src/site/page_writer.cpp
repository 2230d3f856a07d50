#include "site/page_writer.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace quorvane::site {
namespace {

// Pages in one batch: waking a thread costs more than writing a page.
constexpr std::size_t kBatch = 8;
// Batches waiting at most: enough to keep the workers busy, few enough that a
// large build holds only a handful of pages in memory.
constexpr std::size_t kMaxQueued = 4;

}  // namespace

unsigned DefaultPageThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 2u, 3u) - 1;
}

PageWriter::PageWriter(const SitePages& pages, BuildFiles& files, std::filesystem::path staging,
                       std::filesystem::path site, unsigned threads,
                       std::function<void(std::size_t)> progress)
    : pages_(pages),
      files_(files),
      staging_(std::move(staging)),
      site_(std::move(site)),
      progress_(std::move(progress)) {
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) {
        try {
            workers_.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            // The system gives no more threads: the ones made do the work.
            if (i == 0) throw;
            break;
        }
    }
    open_.reserve(kBatch);
}

PageWriter::~PageWriter() { Finish(); }

void PageWriter::Add(std::size_t number, PreparedPage page, bool name_is_shared) {
    if (stopped_) {
        CountDone(1);
        return;
    }
    if (name_is_shared) {
        Push();
        WaitUntilWritten();
    }
    open_.push_back({number, std::move(page)});
    if (name_is_shared || open_.size() >= kBatch) Push();
    if (name_is_shared) WaitUntilWritten();
}

void PageWriter::Skip() { CountDone(1); }

void PageWriter::Push() {
    if (open_.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (queue_.size() >= kMaxQueued && !stopped_) {
        // The workers are behind: the pages are written here meanwhile. Add
        // hands over a page of a shared name alone, once every page before
        // it is written, so such a page is never written out of its turn.
        lock.unlock();
        WriteBatch(open_);
        open_.clear();
        return;
    }
    if (stopped_) {
        const std::size_t dropped = open_.size();
        open_.clear();
        lock.unlock();
        CountDone(dropped);
        return;
    }
    queue_.push_back(std::move(open_));
    open_ = Batch();
    open_.reserve(kBatch);
    changed_.notify_all();
}

void PageWriter::WaitUntilWritten() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && writing_ == 0; });
}

void PageWriter::Finish() {
    Push();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
}

std::vector<PageWriter::Failure> PageWriter::failures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Failure> sorted = failures_;
    std::sort(sorted.begin(), sorted.end(),
              [](const Failure& a, const Failure& b) { return a.number < b.number; });
    return sorted;
}

std::optional<PageWriter::Failure> PageWriter::fatal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fatal_;
}

void PageWriter::Run() {
    for (;;) {
        Batch batch;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
            if (queue_.empty()) return;
            batch = std::move(queue_.front());
            queue_.pop_front();
            ++writing_;
            changed_.notify_all();  // room in the queue
        }
        WriteBatch(batch);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --writing_;
        }
        changed_.notify_all();
    }
}

void PageWriter::WriteBatch(Batch& batch) {
    for (Job& job : batch) {
        if (!stopped_) Write(job);
        CountDone(1);
    }
}

void PageWriter::Write(Job& job) {
    const std::string& name = job.page.page_name;
    const std::string& article = job.page.article_path;
    std::string reason;
    int err = 0;
    try {
        const std::string html = pages_.RenderPage(job.page);
        err = WriteFileAnew(files_, staging_ / name, html, &reason);
        if (err != 0) reason = "cannot write the page: " + reason;
    } catch (const std::bad_alloc&) {
        // The page is given up; the build goes on with the next one.
        err = ENOMEM;
        reason = "cannot make the page of '" + article + "': " + kNoPageMemory;
    }
    if (err == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.push_back({job.number, (site_ / name).string(), reason});
    if (IsFileSystemFull(err) && !stopped_) {
        fatal_ = failures_.back();
        stopped_ = true;
        changed_.notify_all();
    }
}

void PageWriter::CountDone(std::size_t pages) {
    std::lock_guard<std::mutex> lock(progress_mutex_);
    for (std::size_t i = 0; i < pages; ++i) {
        ++done_;
        if (progress_) progress_(done_);
    }
}

}  // namespace quorvane::site
