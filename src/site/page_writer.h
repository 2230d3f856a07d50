#pragma once
// The second half of a build's pages: rendering and writing them into the
// staging folder on worker threads, while the build's own thread prepares
// the next pages (every random choice is made there, in page order).
//
// Locking rule: mutex_ guards the queue of batches and everything below it;
// the batch being filled belongs to the adding thread alone (which writes it
// itself while the queue is full), and a worker renders and writes the batch
// it took without the lock. stopped_ is set under mutex_ and may be read
// without it. The count of pages done and the progress calls have a lock of
// their own, so that a slow progress report never holds up the queue.
//
// A page owns its formatted body; its article's text and its other values
// are views into the SitePages and its ArticleCache, which keep what they
// hand out in place for their whole life (see their headers), and both
// outlive the writer.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "site/site_pages.h"
#include "site/staging.h"

namespace quorvane::site {

class PageWriter {
public:
    struct Failure {
        std::size_t number;  // the page's place in writing order
        std::string path;    // the page in the site folder
        std::string reason;
    };

    // Pages are rendered by `pages`, written into `staging` and named in
    // failures by their path in `site`, by `threads` workers (at least one).
    // `progress` is called after every page with the number done so far, one
    // call at a time.
    PageWriter(const SitePages& pages, BuildFiles& files, std::filesystem::path staging,
               std::filesystem::path site, unsigned threads,
               std::function<void(std::size_t)> progress);
    ~PageWriter();
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    // Hands over page `number`. Pages go to the workers in batches; while
    // the queue is full, the caller writes its batch itself. A page whose
    // name another page shares waits until every page handed over before it
    // is written, and is written before any page handed over after it, so
    // that the later of two such pages replaces the earlier.
    void Add(std::size_t number, PreparedPage page, bool name_is_shared);
    // Counts a page that was given up before it reached the writer.
    void Skip();
    // Waits until every page handed over is written or has failed.
    void Finish();

    // True once a page met a full disk: the build cannot finish, and pages
    // handed over after that are dropped.
    bool stopped() const { return stopped_.load(); }
    // After Finish: the pages that could not be written, in writing order,
    // and the one that stopped the build.
    std::vector<Failure> failures() const;
    std::optional<Failure> fatal() const;

private:
    struct Job {
        std::size_t number = 0;
        PreparedPage page;
    };
    using Batch = std::vector<Job>;

    // Puts the open batch on the queue; while the queue is full, the adding
    // thread writes the open batch itself rather than wait idle.
    void Push();
    // Waits until the queue is empty and no worker is writing.
    void WaitUntilWritten();
    void Run();
    // Renders and writes the pages of `batch`, counting each as done.
    void WriteBatch(Batch& batch);
    void Write(Job& job);
    void CountDone(std::size_t pages);

    const SitePages& pages_;
    BuildFiles& files_;
    const std::filesystem::path staging_;
    const std::filesystem::path site_;
    const std::function<void(std::size_t)> progress_;
    std::vector<std::thread> workers_;
    Batch open_;  // the adding thread's own

    mutable std::mutex mutex_;
    std::condition_variable changed_;  // the queue, writing_ or closing_ changed
    std::deque<Batch> queue_;
    std::size_t writing_ = 0;  // batches taken and not yet written
    bool closing_ = false;
    std::vector<Failure> failures_;
    std::optional<Failure> fatal_;
    std::atomic<bool> stopped_ = false;

    std::mutex progress_mutex_;
    std::size_t done_ = 0;  // under progress_mutex_
};

// The number of page writers a build uses when it is not told, besides its
// own thread, which prepares the pages: one on one or two cores, two on more
// (the writes of one folder go through one directory lock).
unsigned DefaultPageThreads();

}  // namespace quorvane::site
