#pragma once
// Work on a million entries shared out among the machine's cores: a loop run
// on several threads, and a sort that deals the values into one bucket per
// share before each share is sorted on its own.
#include <signal.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/dos/grow_buffer.h"

namespace dos {

// Held while helper threads are started: signals meant for the process are
// held off, so the helpers never take one and each goes to the calling thread,
// as if there were no helpers (the terminal's and the session's handlers
// expect that, and pass their signal on to the process with it held off
// themselves). A fault a helper makes itself is still its own, and its
// handler runs.
class HelpersTakeNoSignals {
 public:
  HelpersTakeNoSignals();
  ~HelpersTakeNoSignals();
  HelpersTakeNoSignals(const HelpersTakeNoSignals&) = delete;
  HelpersTakeNoSignals& operator=(const HelpersTakeNoSignals&) = delete;

 private:
  sigset_t before_;
};

// The threads worth using for one piece of work on this machine.
size_t workThreads();

// Runs work(0) to work(count - 1) on up to `threads` threads (the calling one
// among them) and returns when all are done; the first exception a task threw
// is thrown again then.
void inParallel(size_t count, size_t threads, const std::function<void(size_t)>& work);

// Runs work(begin, end) on shares of [0, n), on a thread for every
// kValuesPerThread values (each thread's stack takes memory, which fewer
// values do not repay) and on the calling thread alone below that.
constexpr size_t kValuesPerShare = 4096, kValuesPerThread = 65536;
void inShares(size_t n, const std::function<void(size_t begin, size_t end)>& work);

// Sorts (unstable) n values by less with sortRun, the one-thread sort of
// values in a row; from parallelSortFrom() values on, on several threads. A
// sample of the values gives splitters that cut them into buckets of about
// the same size; each share of the values is dealt into the buckets, in a
// second array, and the buckets are sorted there and moved back. (So a big
// sort takes as much memory again while it runs.)
size_t parallelSortFrom();
void setParallelSortFrom(size_t values);  // 250,000 by default; for tests of both ways

template <class T, class Less, class SortRun>
void sortInParallel(T* a, size_t n, Less less, SortRun sortRun) {
  const size_t threads = workThreads();
  if (n < parallelSortFrom() || n < 2 || threads < 2) {
    sortRun(a, n);
    return;
  }
  const size_t buckets = std::min<size_t>(threads * 4, 255), shares = threads;
  constexpr size_t kSamplesPerBucket = 32;
  std::vector<T> sample;
  for (size_t i = 0, m = buckets * kSamplesPerBucket; i < m; ++i) sample.push_back(a[i * n / m]);
  std::sort(sample.begin(), sample.end(), less);
  std::vector<T> splitters;  // bucket b takes the values from splitters[b - 1] up to splitters[b]
  for (size_t b = 1; b < buckets; ++b) splitters.push_back(sample[b * kSamplesPerBucket]);

  GrowBuffer<uint8_t> bucketOf;
  bucketOf.extend(n);
  std::vector<size_t> count(shares * buckets, 0);  // by share, then bucket
  auto shareBegin = [&](size_t s) { return n / shares * s; };
  auto shareEnd = [&](size_t s) { return s + 1 == shares ? n : n / shares * (s + 1); };
  inParallel(shares, threads, [&](size_t s) {
    for (size_t i = shareBegin(s); i < shareEnd(s); ++i) {
      const auto b = uint8_t(std::upper_bound(splitters.begin(), splitters.end(), a[i], less) - splitters.begin());
      bucketOf[i] = b;
      ++count[s * buckets + b];
    }
  });
  std::vector<size_t> at(shares * buckets), bucketBegin(buckets + 1, 0);
  for (size_t b = 0, next = 0; b < buckets; ++b) {
    bucketBegin[b] = next;
    for (size_t s = 0; s < shares; ++s) {
      at[s * buckets + b] = next;
      next += count[s * buckets + b];
    }
    bucketBegin[b + 1] = next;
  }
  GrowBuffer<T> dealt;
  T* to = dealt.extend(n);
  inParallel(shares, threads, [&](size_t s) {
    size_t* place = &at[s * buckets];
    for (size_t i = shareBegin(s); i < shareEnd(s); ++i) to[place[bucketOf[i]]++] = a[i];
  });
  bucketOf.clear();
  inParallel(buckets, threads, [&](size_t b) {
    const size_t begin = bucketBegin[b], size = bucketBegin[b + 1] - begin;
    sortRun(to + begin, size);
    std::memcpy(static_cast<void*>(a + begin), to + begin, size * sizeof(T));
  });
}

}  // namespace dos
