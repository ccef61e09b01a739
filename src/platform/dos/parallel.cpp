/*
 * Tasks are handed out by a shared atomic counter, so a thread that finishes early simply draws
 * the next index. The calling thread starts the helpers, draws tasks beside them, then joins them.
 * Splitting a range into shares builds on that same loop.
 */
#include "platform/dos/parallel.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace dos {

namespace {
size_t gParallelSortFrom = 250'000;
}  // namespace

HelpersTakeNoSignals::HelpersTakeNoSignals() {
  sigset_t held;
  sigfillset(&held);
  for (int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&held, own);
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

HelpersTakeNoSignals::~HelpersTakeNoSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

size_t parallelSortFrom() { return gParallelSortFrom; }
void setParallelSortFrom(size_t values) { gParallelSortFrom = values; }

// The core count may be reported as 0 when unknown; the clamp makes that 1.
size_t workThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 16u); }

void inParallel(size_t count, size_t threads, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto run = [&] {
    try {
      for (size_t i; (i = next.fetch_add(1)) < count;) work(i);
    } catch (...) {
      std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
      // Pushes the counter to the end so no thread draws another task; tasks already begun still
      // finish.
      next = count;
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(std::min(threads, count));
  {
    HelpersTakeNoSignals started;
    for (size_t t = 1; t < std::min(threads, count); ++t) {
      try {
        helpers.emplace_back(run);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones there do the rest
      }
    }
  }
  // The signal mask is back to its former state here, before the calling thread works.
  run();
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
}

void inShares(size_t n, const std::function<void(size_t begin, size_t end)>& work) {
  // Rounds up: 200,000 values give 49 shares, the last holding 3,392, on at most 3 threads.
  const size_t shares = (n + kValuesPerShare - 1) / kValuesPerShare;
  const size_t threads = std::clamp<size_t>(n / kValuesPerThread, 1, workThreads());
  inParallel(shares, threads,
             [&](size_t share) { work(share * kValuesPerShare, std::min(n, (share + 1) * kValuesPerShare)); });
}

}  // namespace dos
