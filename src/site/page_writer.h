#pragma once
// The second half of a build's pages: rendering and writing them into the
// staging folder on worker threads, while the build's own thread prepares
// the next pages (every random choice is made there, in page order) and
// writes some of them itself when the workers have enough to do.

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
    // failures by their path in `site`. `threads` workers (at least one);
    // pages of the same name always go to the same worker, so the later one
    // replaces the earlier as in writing order. `progress` is called after
    // every page with the number done so far, one call at a time.
    PageWriter(const SitePages& pages, BuildFiles& files, std::filesystem::path staging,
               std::filesystem::path site, unsigned threads,
               std::function<void(std::size_t)> progress);
    ~PageWriter();
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    // Hands over page `number`; waits while its worker has many pages queued.
    // While its worker has a batch waiting, the page is written on the
    // calling thread instead, unless another page has the same name (those
    // are written by one worker, in the order added).
    void Add(std::size_t number, PreparedPage page, bool name_is_shared);
    // Counts a page that was given up before it reached the writer.
    void Skip();
    // Waits until every page handed over is written or has failed.
    void Finish();

    // True once a page met a full disk: the build cannot finish, and pages
    // handed over after that are dropped.
    bool stopped() const;
    // After Finish: the pages that could not be written, in writing order,
    // and the one that stopped the build.
    std::vector<Failure> failures() const;
    std::optional<Failure> fatal() const;

private:
    struct Job {
        std::size_t number = 0;
        PreparedPage page;
    };
    struct Worker {
        std::deque<Job> queue;
        std::condition_variable has_work;
        std::condition_variable has_room;
        bool idle = false;         // waiting for a page
        bool adder_waits = false;  // Add waits for room in the queue
        std::thread thread;
    };
    void Run(Worker* worker);
    void Write(Job& job);
    void CountDone();

    const SitePages& pages_;
    BuildFiles& files_;
    const std::filesystem::path staging_;
    const std::filesystem::path site_;
    std::function<void(std::size_t)> progress_;

    mutable std::mutex mutex_;  // guards everything below and the queues
    std::vector<std::unique_ptr<Worker>> workers_;
    bool closing_ = false;
    std::atomic<bool> stopped_ = false;  // set under the lock, read without it too
    std::vector<Failure> failures_;
    std::optional<Failure> fatal_;
    std::mutex progress_mutex_;  // guards done_ and orders the progress calls
    std::size_t done_ = 0;
};

// The number of page writers a build uses when it is not told, besides its
// own thread (which writes pages too): one on one or two cores, two on more
// (the writes of one folder go through one directory lock).
unsigned DefaultPageThreads();

}  // namespace quorvane::site
