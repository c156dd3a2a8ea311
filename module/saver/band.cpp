// The scanning band: 32 rows of the desktop snapshot moving up and down the black screen, blacking
// out the rows it leaves.
#include "module/common/module_state.h"
#include "module/saver/saver.h"

int16_t BandStep;
int16_t BandTop;
const module_state::KeepInitialValues kKept{BandStep, BandTop};

namespace {

constexpr int16_t kBandHeight = 32;

// Reverses at the edges; the band then rests against the edge it met.
void TurnAtEdges(const RECT& client) {
    if (BandStep > 0 && BandTop + kBandHeight >= client.bottom) {
        BandStep = static_cast<int16_t>(-BandStep);
        BandTop = static_cast<int16_t>(client.bottom - kBandHeight);
    } else if (BandStep < 0 && BandTop <= client.top) {
        BandStep = static_cast<int16_t>(-BandStep);
        BandTop = client.top;
    }
}

// The rows of the previous position that the new one no longer covers; none on a turning step.
bool StripLeftBehind(const RECT& client, int16_t previous, RECT* strip) {
    if (BandStep > 0 && client.top < BandTop) {
        SetRect(strip, client.left, previous > client.top ? previous : client.top, client.right, BandTop);
        return true;
    }
    const auto bandBottom = static_cast<int16_t>(BandTop + kBandHeight);
    if (BandStep < 0 && bandBottom < client.bottom) {
        const auto previousBottom = static_cast<int16_t>(previous + kBandHeight);
        SetRect(strip, client.left, bandBottom, client.right,
                previousBottom < client.bottom ? previousBottom : client.bottom);
        return true;
    }
    return false;
}

}  // namespace

void MoveScanBand(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    if (BandStep == 0) {
        BandStep = static_cast<int16_t>(rand() % 8 + 1);
        BandTop = client.top;
    }
    const int16_t previous = BandTop;
    BandTop = static_cast<int16_t>(BandTop + BandStep);
    TurnAtEdges(client);

    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HGDIOBJ replaced = SelectObject(memoryDc, DesktopSnapshot);
    if (replaced != 0) {
        BitBlt(windowDc, client.left, BandTop, static_cast<int16_t>(client.right - client.left + 1), kBandHeight,
               memoryDc, client.left, BandTop, SRCCOPY);
        SelectObject(memoryDc, replaced);
        RECT strip;
        if (StripLeftBehind(client, previous, &strip)) {
            FillRect(windowDc, &strip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
}
