#include "site/page_writer.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace quorvane::site {
namespace {

// Pages waiting per worker: enough to keep it busy, few enough that a large
// build holds only a handful of pages in memory.
constexpr std::size_t kMaxQueued = 32;
// A waiting worker is woken when this many pages wait for it (or at the end):
// waking a thread costs more than writing a page. With this many waiting, the
// adding thread writes its page itself rather than queue it.
constexpr std::size_t kBatch = 8;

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
    threads = std::max(threads, 1u);
    for (unsigned i = 0; i < threads; ++i) workers_.push_back(std::make_unique<Worker>());
    for (unsigned i = 0; i < threads; ++i) {
        try {
            workers_[i]->thread = std::thread([this, w = workers_[i].get()] { Run(w); });
        } catch (const std::system_error&) {
            // The system gives no more threads: the ones made do the work.
            if (i == 0) throw;
            workers_.resize(i);
            break;
        }
    }
}

PageWriter::~PageWriter() { Finish(); }

void PageWriter::Add(std::size_t number, PreparedPage page, bool name_is_shared) {
    Worker* worker = workers_[std::hash<std::string>()(page.page_name) % workers_.size()].get();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!name_is_shared && worker->queue.size() >= kBatch && !stopped_) {
        // The worker has enough to do: this thread writes the page, so that
        // both stay busy and neither waits for the other.
        lock.unlock();
        Job job{number, std::move(page)};
        Write(job);
        CountDone();
        return;
    }
    if (worker->queue.size() >= kMaxQueued && !stopped_) {
        worker->adder_waits = true;
        worker->has_room.wait(lock,
                              [&] { return worker->queue.size() < kMaxQueued / 2 || stopped_; });
        worker->adder_waits = false;
    }
    if (stopped_) {
        lock.unlock();
        CountDone();
        return;
    }
    worker->queue.push_back({number, std::move(page)});
    if (worker->idle && worker->queue.size() >= kBatch) worker->has_work.notify_one();
}

void PageWriter::Skip() { CountDone(); }

void PageWriter::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    for (auto& worker : workers_) {
        worker->has_work.notify_all();
        if (worker->thread.joinable()) worker->thread.join();
    }
}

bool PageWriter::stopped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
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

void PageWriter::Run(Worker* worker) {
    std::deque<Job> taken;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (worker->queue.size() < kBatch && !closing_) {
                worker->idle = true;
                worker->has_work.wait(lock,
                                      [&] { return worker->queue.size() >= kBatch || closing_; });
                worker->idle = false;
            }
            if (worker->queue.empty()) return;
            // Every page waiting is taken at once, and written without the lock.
            taken.swap(worker->queue);
            if (worker->adder_waits) worker->has_room.notify_one();
        }
        for (Job& job : taken) {
            if (!stopped_.load(std::memory_order_relaxed)) Write(job);
            CountDone();
        }
        taken.clear();
    }
}

void PageWriter::Write(Job& job) {
    const std::string name = job.page.page_name;
    const std::string article = job.page.article_path;
    std::string reason;
    int err = 0;
    try {
        const std::string html = pages_.RenderPage(std::move(job.page));
        err = WriteFileAnew(files_, staging_ / name, html, &reason);
        if (err != 0) reason = "cannot write the page: " + reason;
    } catch (const std::bad_alloc&) {
        // The page is given up; the build goes on with the next one.
        err = ENOMEM;
        reason = "cannot make the page of '" + article + "': " + kNoPageMemory;
    }
    if (err == 0) return;
    const Failure failure{job.number, (site_ / name).string(), reason};
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.push_back(failure);
    if (IsFileSystemFull(err) && !stopped_) {
        stopped_.store(true);
        fatal_ = failure;
        for (auto& worker : workers_) worker->has_room.notify_all();
    }
}

void PageWriter::CountDone() {
    std::lock_guard<std::mutex> order(progress_mutex_);
    const std::size_t done = ++done_;
    if (progress_) progress_(done);
}

}  // namespace quorvane::site
