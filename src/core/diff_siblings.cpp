// The children of two matched containers matched by their kinds: Myers'
// walk, bounded, then type by type in order; boxes moved among siblings.
#include <algorithm>
#include <unordered_map>

#include "core/diff.h"

namespace tav {

// ---- Siblings matched by type ----

namespace {

// Myers' greedy walk over the edit graph of a and b, keeping each round's
// furthest points for the way back. False when the differences pass
// maxEdits or the steps pass a budget linear in the lengths.
bool MatchByEdits(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, int first,
                  int maxEdits, std::vector<MatchStep>& steps) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  const int most = std::min(maxEdits, n + m);
  const int mid = most + 1;
  std::vector<int> v(static_cast<std::size_t>(2 * most + 3), 0);
  // Round d keeps the furthest x of each diagonal k = -d..d, from d * d on.
  std::vector<int> trace;
  std::uint64_t work = 0;
  const std::uint64_t budget = 32 * (std::uint64_t(n) + std::uint64_t(m)) + (1u << 16);
  int found = -1;
  for (int d = 0; d <= most && found < 0; ++d) {
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[mid + k - 1] < v[mid + k + 1])) ? v[mid + k + 1]
                                                                       : v[mid + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[x] == b[y]) {
        ++x;
        ++y;
      }
      work += static_cast<std::uint64_t>(x - v[mid + k]) + 1;
      v[mid + k] = x;
      if (x >= n && y >= m) found = d;
    }
    for (int k = -d; k <= d; ++k) trace.push_back(v[mid + k]);
    if (work > budget) return false;
  }
  if (found < 0) return false;

  // Back from (n, m): each round gives one element of one side alone, then
  // the run of pairs before it.
  std::vector<MatchStep> back;
  int x = n, y = m;
  for (int d = found; d > 0; --d) {
    const int k = x - y;
    const int* prev = trace.data() + static_cast<std::ptrdiff_t>(d - 1) * (d - 1);
    const auto at = [&](int kk) { return prev[kk + d - 1]; };
    const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
    const int prevK = down ? k + 1 : k - 1;
    const int prevX = at(prevK);
    const int prevY = prevX - prevK;
    // The snake of this round starts one step past the previous point.
    const int snakeX = down ? prevX : prevX + 1;
    while (x > snakeX) {
      back.push_back({first + x - 1, first + y - 1});
      --x;
      --y;
    }
    if (down)
      back.push_back({-1, first + y - 1});
    else
      back.push_back({first + x - 1, -1});
    x = prevX;
    y = prevY;
  }
  while (x > 0 && y > 0) {
    back.push_back({first + x - 1, first + y - 1});
    --x;
    --y;
  }
  steps.insert(steps.end(), back.rbegin(), back.rend());
  return true;
}

// The i-th element of a kind in a paired with the i-th of that kind in b,
// in a's order; b's unpaired elements where they fall.
void MatchInOrderByType(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                        int first, std::vector<MatchStep>& steps) {
  std::unordered_map<std::uint64_t, std::vector<int>> ofKind;
  for (int j = 0; j < static_cast<int>(b.size()); ++j) ofKind[b[j]].push_back(j);
  std::unordered_map<std::uint64_t, std::size_t> taken;
  std::vector<char> pairedB(b.size(), 0);
  std::vector<int> partner(a.size(), -1);
  for (int i = 0; i < static_cast<int>(a.size()); ++i) {
    const auto it = ofKind.find(a[i]);
    if (it == ofKind.end()) continue;
    std::size_t& next = taken[a[i]];
    if (next < it->second.size()) {
      partner[i] = it->second[next++];
      pairedB[partner[i]] = 1;
    }
  }
  int nextB = 0;
  const auto unpairedBUpTo = [&](int end) {
    for (; nextB < end; ++nextB)
      if (!pairedB[nextB]) steps.push_back({-1, first + nextB});
  };
  for (int i = 0; i < static_cast<int>(a.size()); ++i) {
    if (partner[i] < 0) {
      steps.push_back({first + i, -1});
      continue;
    }
    unpairedBUpTo(partner[i]);
    steps.push_back({first + i, first + partner[i]});
  }
  unpairedBUpTo(static_cast<int>(b.size()));
}

// The elements left alone on both sides, paired kind by kind in order: a
// box moved among its siblings (the movie box before the media data in one
// file, after it in the other) is one box, not one of each side. The pair
// takes A's place in the steps.
void PairMovedSiblings(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                       std::vector<MatchStep>& steps) {
  std::unordered_map<std::uint64_t, std::vector<int>> aloneB;
  for (const MatchStep& s : steps)
    if (s.a < 0) aloneB[b[s.b]].push_back(s.b);
  if (aloneB.empty()) return;
  std::unordered_map<std::uint64_t, std::size_t> taken;
  std::vector<char> pairedB(b.size(), 0);
  bool any = false;
  for (MatchStep& s : steps) {
    if (s.b >= 0) continue;
    const auto it = aloneB.find(a[s.a]);
    if (it == aloneB.end()) continue;
    std::size_t& next = taken[a[s.a]];
    if (next == it->second.size()) continue;
    s.b = it->second[next++];
    pairedB[s.b] = 1;
    any = true;
  }
  if (!any) return;
  std::erase_if(steps, [&](const MatchStep& s) { return s.a < 0 && pairedB[s.b]; });
}

}  // namespace

SiblingMatch MatchSiblings(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                           int maxEdits) {
  SiblingMatch match;
  const std::size_t n = a.size(), m = b.size();
  // The common start and end cost a step each: a run of 100,000 fragments
  // that matches one to one never reaches the walk.
  std::size_t head = 0;
  while (head < n && head < m && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) ++tail;
  match.steps.reserve(std::max(n, m));
  for (std::size_t i = 0; i < head; ++i)
    match.steps.push_back({static_cast<int>(i), static_cast<int>(i)});
  const auto midA = a.subspan(head, n - head - tail);
  const auto midB = b.subspan(head, m - head - tail);
  if (!midA.empty() || !midB.empty()) {
    const std::size_t before = match.steps.size();
    if (midA.empty() || midB.empty() ||
        !MatchByEdits(midA, midB, static_cast<int>(head), maxEdits, match.steps)) {
      match.steps.resize(before);
      match.inOrderByType = !midA.empty() && !midB.empty();
      MatchInOrderByType(midA, midB, static_cast<int>(head), match.steps);
    }
  }
  for (std::size_t i = 0; i < tail; ++i)
    match.steps.push_back({static_cast<int>(n - tail + i), static_cast<int>(m - tail + i)});
  PairMovedSiblings(a, b, match.steps);
  return match;
}

}  // namespace tav
