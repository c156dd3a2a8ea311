// The screen the drawing layer draws on and the record of what changed on it since the window
// manager last presented.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi/geometry.h"
#include "platform/gdi/internal.h"
#include "platform/port.h"

namespace win::gdi_internal {

namespace {

backend::Surface* g_screen = nullptr;
std::vector<RECT> g_damage;

// Each presented rectangle is one request to the display server: past this many the record
// joins the ones cheapest to join (see Reduce) before it hands them over. Nested outlines (four
// edges each; the ring sets on a large screen draw 34 at once) stay apart from what they enclose.
constexpr size_t kPresented = 256;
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
// neither holds, until at most `most` are left. Only near ones are paired: the rectangles are
// filed in a grid of cells over their bounding box, and each looks for its partner in its own
// cells and the ones around them. A union drops every rectangle it holds. The buffers are kept
// between calls: after the first few ticks nothing is allocated.
class Joiner {
public:
    void Reduce(std::vector<RECT>& rects, size_t most);

private:
    struct Node {
        RECT r;
        int64_t area;
        int64_t cost;      // of joining with `best`
        int best;          // -1: none near
        uint32_t version;  // heap entries of an older version are stale
        uint32_t seen;     // stamp of the latest search that met it
        bool alive;
    };
    struct Entry {
        int node, next;
    };
    struct Candidate {
        int64_t cost;
        int node;
        uint32_t version;
        bool operator>(const Candidate& o) const { return cost != o.cost ? cost > o.cost : node > o.node; }
    };
    static constexpr int kGrid = 32;  // cells a side

    int Add(const RECT& r);
    void File(int i);
    void FindBest(int i);
    void Push(int i);
    void DropInside(int i);
    template <class F>
    void ForEachNear(const RECT& r, int margin, F f);

    std::vector<Node> nodes_;
    std::vector<Entry> entries_;
    std::vector<int> heads_;
    std::vector<Candidate> heap_;
    int left_ = 0, top_ = 0, cellW_ = 1, cellH_ = 1;
    uint32_t stamp_ = 0;
    size_t alive_ = 0;
};

int Joiner::Add(const RECT& r) {
    nodes_.push_back({r, Area(r), 0, -1, 0, 0, true});
    ++alive_;
    const int i = static_cast<int>(nodes_.size() - 1);
    File(i);
    return i;
}

void Joiner::File(int i) {
    const RECT& r = nodes_[static_cast<size_t>(i)].r;
    const int cx1 = (r.left - left_) / cellW_, cx2 = (r.right - 1 - left_) / cellW_;
    const int cy1 = (r.top - top_) / cellH_, cy2 = (r.bottom - 1 - top_) / cellH_;
    for (int cy = cy1; cy <= cy2; ++cy)
        for (int cx = cx1; cx <= cx2; ++cx) {
            int& head = heads_[static_cast<size_t>(cy * kGrid + cx)];
            entries_.push_back({i, head});
            head = static_cast<int>(entries_.size() - 1);
        }
}

// Calls f(j) once for every live rectangle filed in the cells that `r` widened by `margin` cells
// covers.
template <class F>
void Joiner::ForEachNear(const RECT& r, int margin, F f) {
    ++stamp_;
    const int cx1 = std::max((r.left - left_) / cellW_ - margin, 0);
    const int cx2 = std::min((r.right - 1 - left_) / cellW_ + margin, kGrid - 1);
    const int cy1 = std::max((r.top - top_) / cellH_ - margin, 0);
    const int cy2 = std::min((r.bottom - 1 - top_) / cellH_ + margin, kGrid - 1);
    for (int cy = cy1; cy <= cy2; ++cy)
        for (int cx = cx1; cx <= cx2; ++cx)
            for (int e = heads_[static_cast<size_t>(cy * kGrid + cx)]; e >= 0; e = entries_[static_cast<size_t>(e)].next) {
                Node& n = nodes_[static_cast<size_t>(entries_[static_cast<size_t>(e)].node)];
                if (!n.alive || n.seen == stamp_) continue;
                n.seen = stamp_;
                f(entries_[static_cast<size_t>(e)].node);
            }
}

void Joiner::FindBest(int i) {
    Node& a = nodes_[static_cast<size_t>(i)];
    a.best = -1;
    const RECT r = a.r;
    const int64_t area = a.area;
    int best = -1;
    int64_t cost = 0;
    ForEachNear(r, 1, [&](int j) {
        if (j == i) return;
        const Node& b = nodes_[static_cast<size_t>(j)];
        const int64_t c = Area(Union(r, b.r)) - area - b.area;
        if (best < 0 || c < cost || (c == cost && j < best)) best = j, cost = c;
    });
    Node& n = nodes_[static_cast<size_t>(i)];
    n.best = best;
    n.cost = cost;
    ++n.version;
}

void Joiner::Push(int i) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    if (n.best < 0) return;
    heap_.push_back({n.cost, i, n.version});
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
}

void Joiner::DropInside(int i) {
    const RECT u = nodes_[static_cast<size_t>(i)].r;
    ForEachNear(u, 0, [&](int j) {
        Node& n = nodes_[static_cast<size_t>(j)];
        if (j != i && Inside(n.r, u)) n.alive = false, --alive_;
    });
}

void Joiner::Reduce(std::vector<RECT>& rects, size_t most) {
    if (rects.size() <= most) return;
    RECT box = rects[0];
    for (const RECT& r : rects) box = Union(box, r);
    left_ = box.left, top_ = box.top;
    cellW_ = std::max((box.right - box.left + kGrid - 1) / kGrid, 1);
    cellH_ = std::max((box.bottom - box.top + kGrid - 1) / kGrid, 1);
    nodes_.clear();
    entries_.clear();
    heap_.clear();
    heads_.assign(static_cast<size_t>(kGrid) * kGrid, -1);
    alive_ = 0;
    for (const RECT& r : rects) Add(r);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        FindBest(static_cast<int>(i));
        const Node& n = nodes_[i];
        if (n.best >= 0) heap_.push_back({n.cost, static_cast<int>(i), n.version});
    }
    std::make_heap(heap_.begin(), heap_.end(), std::greater<>());
    while (alive_ > most && !heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
        const Candidate c = heap_.back();
        heap_.pop_back();
        const size_t i = static_cast<size_t>(c.node);
        if (!nodes_[i].alive || nodes_[i].version != c.version) continue;
        const int j = nodes_[i].best;
        if (!nodes_[static_cast<size_t>(j)].alive) {  // its partner went in another union
            FindBest(c.node);
            Push(c.node);
            continue;
        }
        const RECT u = Union(nodes_[i].r, nodes_[static_cast<size_t>(j)].r);
        nodes_[i].alive = nodes_[static_cast<size_t>(j)].alive = false;
        alive_ -= 2;
        const int k = Add(u);
        DropInside(k);
        FindBest(k);
        Push(k);
    }
    rects.clear();
    for (const Node& n : nodes_)
        if (n.alive) rects.push_back(n.r);
}

Joiner g_joiner;

}  // namespace

void AttachScreen(backend::Surface* screen) {
    g_screen = screen;
    g_damage.clear();
    g_damage.reserve(kMaxRects);
}

backend::Surface* Screen() { return g_screen; }

backend::Surface* ScreenToDraw() {
    if (g_screen && port::Started()) port::CurrentBackend().WillDraw();
    return g_screen;
}

void AddDamage(const RECT& r) {
    RECT c = r;
    if (g_screen) {
        c.left = std::max<int16_t>(c.left, 0);
        c.top = std::max<int16_t>(c.top, 0);
        c.right = static_cast<int16_t>(std::min<int>(c.right, g_screen->width));
        c.bottom = static_cast<int16_t>(std::min<int>(c.bottom, g_screen->height));
    }
    if (c.right <= c.left || c.bottom <= c.top) return;
    // The same place drawn again lately (a pixel at a time, a square twice) adds nothing.
    for (size_t i = g_damage.size(), seen = 0; i > 0 && seen < kRecent; --i, ++seen)
        if (Inside(c, g_damage[i - 1])) return;
    if (g_damage.size() >= kMaxRects) g_joiner.Reduce(g_damage, kMaxRects / 2);
    g_damage.push_back(c);
}

void TakeDamage(std::vector<RECT>& out) {
    g_joiner.Reduce(g_damage, kPresented);
    // Joined rectangles may still overlap: never present more than their bounding box.
    int64_t sum = 0;
    RECT box = g_damage.empty() ? RECT{} : g_damage[0];
    for (const RECT& d : g_damage) sum += Area(d), box = Union(box, d);
    if (sum > Area(box)) {
        out.assign(1, box);
    } else {
        out.assign(g_damage.begin(), g_damage.end());
    }
    g_damage.clear();
}

}  // namespace win::gdi_internal
