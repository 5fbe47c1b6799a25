/*
 * Checks the order and counts of a pointer list on one thread, then its adds, removes and walks
 * under several threads at once. The pointers lead to variables of the test that outlive the list,
 * and they are compared but never freed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "ticklon/MTCPtrList.h"

namespace {

TEST(MTCPtrListTest, HeadAndTailOrder) {
  int a = 1, b = 2, c = 3;
  CMTCPtrList list;
  EXPECT_EQ(list.RemoveHead(), nullptr);
  list.AddTail(&b);
  list.AddTail(&c);
  list.AddHead(&a);
  list.AddTail(&b);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetHead(), &a);

  std::vector<void*> walked;
  // Returning false ends the walk: it stops after c, so the second b is not visited.
  list.ForEach([&](void* item) {
    walked.push_back(item);
    return item != &c;
  });
  EXPECT_EQ(walked, (std::vector<void*>{&a, &b, &c}));

  // Remove takes out both entries of b and returns how many there were.
  EXPECT_EQ(list.Remove(&b), 2);
  EXPECT_EQ(list.RemoveHead(), &a);
  EXPECT_EQ(list.RemoveHead(), &c);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(MTCPtrListTest, ConcurrentAddsAndRemovesLoseNothing) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 2000;
  std::vector<int> items(kProducers * kPerProducer);
  CMTCPtrList list;
  std::atomic<int> produced{0};
  std::vector<void*> taken[2];

  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p) {
    threads.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        int* item = &items[static_cast<std::size_t>(p * kPerProducer + i)];
        (i % 2 == 0) ? list.AddTail(item) : list.AddHead(item);
        produced.fetch_add(1);
      }
    });
  }
  for (auto& mine : taken) {
    threads.emplace_back([&] {
      // An item is counted only after it is in the list, so once the count reaches 4 * 2000 = 8000
      // an empty list is final.
      while (produced.load() < kProducers * kPerProducer || !list.IsEmpty()) {
        if (void* item = list.RemoveHead()) mine.push_back(item);
        // The callback calls back into the list, which would hang if the walk held a lock that its
        // own thread cannot take again.
        list.ForEach([&](void*) { return list.GetCount() > 0; });
      }
    });
  }
  for (auto& thread : threads) thread.join();

  std::set<void*> all(taken[0].begin(), taken[0].end());
  all.insert(taken[1].begin(), taken[1].end());
  EXPECT_EQ(taken[0].size() + taken[1].size(), items.size());
  // The sum above shows none lost; the set shows none handed out twice.
  EXPECT_EQ(all.size(), items.size());
  EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
