// The screen the drawing layer draws on and the record of what changed on it since the window
// manager last presented.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi/geometry.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/row_sources.h"
#include "platform/run.h"
#include "platform/state.h"

namespace win::gdi_internal {

namespace {

// The screen drawn on and what changed on it since it was last presented: a record of the run.
struct Attached {
    backend::Surface* screen = nullptr;
    std::vector<RECT> damage;
};
Attached& A() { return platform_state::Get<Attached>(); }

// Each presented rectangle is one request to the display server (on Xvfb about half a
// microsecond, as much as copying some 2000 pixels): past this many the record joins the ones
// cheapest to join (see Joiner) before it hands them over. Nested outlines (four edges each; the
// ring sets on a large screen draw 34 at once) stay apart from what they enclose.
constexpr size_t kPresented = 512;
// The record itself holds more (what one tick of a sliding picture leaves at 3840 x 2160 before
// it is joined); when it fills, it is joined down to half.
constexpr size_t kMaxRects = 4096;
// How many of the latest rectangles a new one is looked up in.
constexpr size_t kRecent = 8;

int64_t Area(const RECT& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

RECT Union(const RECT& a, const RECT& b) {
    RECT u;
    u.left = std::min(a.left, b.left);
    u.top = std::min(a.top, b.top);
    u.right = std::max(a.right, b.right);
    u.bottom = std::max(a.bottom, b.bottom);
    return u;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Joins rectangles two at a time, always the pair whose union adds the fewest pixels that
// neither holds, until at most `most` are left. Only neighbours are paired: at the start each
// rectangle's nearest few in the order of their tops and in the order of their left edges; a
// union inherits the neighbours of the two it joins. A union drops the neighbours it holds. The
// buffers are kept between calls: after the first few ticks nothing is allocated.
class Joiner {
public:
    void Reduce(std::vector<RECT>& rects, size_t most);

private:
    static constexpr int kDegree = 12;  // neighbours kept a rectangle
    static constexpr int kSide = 2;     // taken on each side in each order at the start
    struct Node {
        RECT r;
        int64_t area;
        int64_t cost;      // of joining with `best`
        int best;          // -1: none
        int into;          // the union it went into, once joined; else itself
        uint32_t version;  // heap entries of an older version are stale
        uint32_t seen;     // stamp of the latest look that met it
        int degree;
        int near[kDegree];
    };
    struct Candidate {
        int64_t cost;
        int node;
        uint32_t version;
        bool operator>(const Candidate& o) const { return cost != o.cost ? cost > o.cost : node > o.node; }
    };

    int Live(int i);
    void Link(int i, int j);
    void FindBest(int i);
    void Push(int i);

    std::vector<Node> nodes_;
    std::vector<uint64_t> order_;
    std::vector<Candidate> heap_;
    size_t alive_ = 0;
    uint32_t stamp_ = 0;
};

// The rectangle that holds what `i` was (itself while it is not joined).
int Joiner::Live(int i) {
    int root = i;
    while (nodes_[static_cast<size_t>(root)].into != root) root = nodes_[static_cast<size_t>(root)].into;
    while (nodes_[static_cast<size_t>(i)].into != root) {
        const int next = nodes_[static_cast<size_t>(i)].into;
        nodes_[static_cast<size_t>(i)].into = root;
        i = next;
    }
    return root;
}

// Repeats are dropped when the neighbours are next looked through.
void Joiner::Link(int i, int j) {
    Node& a = nodes_[static_cast<size_t>(i)];
    if (a.degree < kDegree) a.near[a.degree++] = j;
}

// Looks through the neighbours (dropping the joined and the repeated) for the cheapest partner.
void Joiner::FindBest(int i) {
    Node& a = nodes_[static_cast<size_t>(i)];
    int kept = 0, best = -1;
    int64_t cost = 0;
    ++stamp_;
    a.seen = stamp_;
    for (int k = 0; k < a.degree; ++k) {
        const int j = Live(a.near[k]);
        Node& b = nodes_[static_cast<size_t>(j)];
        if (b.seen == stamp_) continue;  // itself, or met already
        b.seen = stamp_;
        a.near[kept++] = j;
        const int64_t c = Area(Union(a.r, b.r)) - a.area - b.area;
        if (best < 0 || c < cost || (c == cost && j < best)) best = j, cost = c;
    }
    a.degree = kept;
    a.best = best;
    a.cost = cost;
    ++a.version;
}

void Joiner::Push(int i) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    if (n.best < 0) return;
    heap_.push_back({n.cost, i, n.version});
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
}

void Joiner::Reduce(std::vector<RECT>& rects, size_t most) {
    if (rects.size() <= most) return;
    const int n = static_cast<int>(rects.size());
    stamp_ = 0;
    nodes_.resize(rects.size());
    for (int i = 0; i < n; ++i) {
        Node& node = nodes_[static_cast<size_t>(i)];
        node.r = rects[static_cast<size_t>(i)];
        node.area = Area(node.r);
        node.best = -1;
        node.into = i;
        node.version = 0;
        node.seen = 0;
        node.degree = 0;
    }
    // Neighbours: the nearest in the order of tops (pieces of the same rows) and of left edges
    // (pieces above one another).
    order_.resize(rects.size());
    for (int pass = 0; pass < 2; ++pass) {
        // Sorted as plain numbers: the two coordinates of the order, then the index.
        for (int i = 0; i < n; ++i) {
            const RECT& r = nodes_[static_cast<size_t>(i)].r;
            const uint64_t major = static_cast<uint16_t>(pass == 0 ? r.top : r.left);
            const uint64_t minor = static_cast<uint16_t>(pass == 0 ? r.left : r.top);
            order_[static_cast<size_t>(i)] = major << 48 | minor << 32 | static_cast<uint32_t>(i);
        }
        std::sort(order_.begin(), order_.end());
        auto at = [&](int k) { return static_cast<int>(order_[static_cast<size_t>(k)] & 0xFFFFFFFFu); };
        for (int k = 0; k < n; ++k)
            for (int m = k + 1; m <= std::min(k + kSide, n - 1); ++m) {
                Link(at(k), at(m));
                Link(at(m), at(k));
            }
    }
    heap_.clear();
    for (int i = 0; i < n; ++i) {
        FindBest(i);
        const Node& node = nodes_[static_cast<size_t>(i)];
        if (node.best >= 0) heap_.push_back({node.cost, i, node.version});
    }
    std::make_heap(heap_.begin(), heap_.end(), std::greater<>());
    alive_ = rects.size();
    while (alive_ > most && !heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
        const Candidate c = heap_.back();
        heap_.pop_back();
        const int i = c.node;
        if (nodes_[static_cast<size_t>(i)].into != i || nodes_[static_cast<size_t>(i)].version != c.version) continue;
        const int j = nodes_[static_cast<size_t>(i)].best;
        if (nodes_[static_cast<size_t>(j)].into != j) {  // its partner went into another union
            FindBest(i);
            Push(i);
            continue;
        }
        // The union takes the place of `i`, with the neighbours of both.
        Node& a = nodes_[static_cast<size_t>(i)];
        const Node& b = nodes_[static_cast<size_t>(j)];
        a.r = Union(a.r, b.r);
        a.area = Area(a.r);
        nodes_[static_cast<size_t>(j)].into = i;
        --alive_;
        int merged[2 * kDegree];
        int count = 0;
        for (int k = 0; k < a.degree; ++k) merged[count++] = a.near[k];
        for (int k = 0; k < b.degree; ++k) merged[count++] = b.near[k];
        a.degree = 0;
        ++stamp_;
        a.seen = stamp_;
        for (int k = 0; k < count; ++k) {
            const int m = Live(merged[k]);
            Node& o = nodes_[static_cast<size_t>(m)];
            if (o.seen == stamp_) continue;
            o.seen = stamp_;
            if (Inside(o.r, a.r)) {  // held by the union: gone, its neighbours are the union's
                o.into = i;
                --alive_;
                for (int q = 0; q < o.degree && count < 2 * kDegree; ++q) merged[count++] = o.near[q];
                continue;
            }
            Link(i, m);
        }
        FindBest(i);
        Push(i);
    }
    rects.clear();
    for (int i = 0; i < n; ++i)
        if (nodes_[static_cast<size_t>(i)].into == i) rects.push_back(nodes_[static_cast<size_t>(i)].r);
}

Joiner g_joiner;  // scratch: holds nothing from one call to the next

}  // namespace

void AttachScreen(backend::Surface* screen) {
    Attached& a = A();
    a.screen = screen;
    a.damage.clear();
    a.damage.reserve(kMaxRects);
    gdi::row_sources::Reset(screen ? screen->height : 0);
}

backend::Surface* Screen() { return A().screen; }

backend::Surface* ScreenToDraw() {
    backend::Surface* screen = A().screen;
    if (screen && run::Started()) run::Backend().WillDraw();
    return screen;
}

void AddDamage(const RECT& r) {
    RECT c = r;
    Attached& a = A();
    if (a.screen) {
        c.left = std::max<int16_t>(c.left, 0);
        c.top = std::max<int16_t>(c.top, 0);
        c.right = static_cast<int16_t>(std::min<int>(c.right, a.screen->width));
        c.bottom = static_cast<int16_t>(std::min<int>(c.bottom, a.screen->height));
    }
    if (c.right <= c.left || c.bottom <= c.top) return;
    gdi::row_sources::Drop(c.top, c.bottom);
    // The same place drawn again lately (a pixel at a time, a square twice) adds nothing.
    std::vector<RECT>& damage = a.damage;
    for (size_t i = damage.size(), seen = 0; i > 0 && seen < kRecent; --i, ++seen)
        if (Inside(c, damage[i - 1])) return;
    if (damage.size() >= kMaxRects) g_joiner.Reduce(damage, kMaxRects / 2);
    damage.push_back(c);
}

void TakeDamage(std::vector<RECT>& out) {
    std::vector<RECT>& damage = A().damage;
    g_joiner.Reduce(damage, kPresented);
    // Joined rectangles may still overlap: never present more than their bounding box.
    int64_t sum = 0;
    RECT box = damage.empty() ? RECT{} : damage[0];
    for (const RECT& d : damage) sum += Area(d), box = Union(box, d);
    if (sum > Area(box)) {
        out.assign(1, box);
    } else {
        out.assign(damage.begin(), damage.end());
    }
    damage.clear();
}

}  // namespace win::gdi_internal
