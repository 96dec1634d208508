// Where a slot of an n-up sheet or a tile of a poster sits: its column
// (from the left) and row (from the bottom), both counted from 1.
#pragma once

// The n-up orders as iGetNupOrder gives them.
enum NupOrder : int {
    kNupOrderZ = 1,   // left to right, then down
    kNupOrderRZ = 3,  // right to left, then down
    kNupOrderN = 5,   // down, then left to right
    kNupOrderRN = 6,  // down, then right to left
};

// a mod n in 0 .. n - 1, also for a below 0; 0 when n is not above 0. Slot
// and tile numbers count round their sheet with it.
constexpr int zrModulo(int a, int n) { return n > 0 ? ((a % n) + n) % n : 0; }

struct SlotCell {
    int column = 1;
    int row = 1;
};

struct NupGrid {
    int columns = 1;
    int rows = 1;
};

// The grid of a face count: 2-up 2 x 1, 4-up 2 x 2, 6-up 3 x 2 (2 x 3 for the
// landscape "Land" grid), 9-up 3 x 3, 16-up 4 x 4; 1 x 1 for any other count.
constexpr NupGrid zrNupGrid(int faces, bool landscape6) {
    switch (faces) {
    case 2: return {2, 1};
    case 4: return {2, 2};
    case 6: return landscape6 ? NupGrid{2, 3} : NupGrid{3, 2};
    case 9: return {3, 3};
    case 16: return {4, 4};
    default: return {1, 1};
    }
}

// The cell of 0-based slot i in the grid, in the given order; halfTurn
// gives the cell of the sheet turned half a turn.
constexpr SlotCell zrGridSlot(NupGrid g, int order, int i, bool halfTurn) {
    const int C = g.columns, R = g.rows;
    const int count = C * R;
    i = zrModulo(i, count);
    SlotCell c;
    switch (order) {
    case kNupOrderRZ: c = {C - i % C, R - i / C}; break;
    case kNupOrderN: c = {i / R + 1, R - i % R}; break;
    case kNupOrderRN: c = {C - i / R, R - i % R}; break;
    default: c = {i % C + 1, R - i / C}; break;
    }
    if (halfTurn) c = {C + 1 - c.column, R + 1 - c.row};
    return c;
}

// The n-up slot tables (the "Land" 6-up grid in landscape) and their half-turned twins.
constexpr SlotCell iNupSlot(int faces, int order, bool landscape6, bool halfTurn, int slot) {
    return zrGridSlot(zrNupGrid(faces, landscape6), order, slot, halfTurn);
}

// Tile i of an n x n poster: column n - (i div n), row i mod n + 1; the same
// for cgpdftops and pictwpstops input.
constexpr SlotCell iPosterSlot(int n, int tile) {
    if (n < 1) return {};
    const int count = n * n;
    tile = zrModulo(tile, count);
    return {n - tile / n, tile % n + 1};
}

static_assert(iNupSlot(2, kNupOrderZ, false, false, 0).column == 1 && iNupSlot(2, kNupOrderZ, false, false, 1).column == 2);
static_assert(iNupSlot(2, kNupOrderZ, false, true, 0).column == 2 && iNupSlot(2, kNupOrderZ, false, true, 1).column == 1);
static_assert(iNupSlot(4, kNupOrderZ, false, false, 3).column == 2 && iNupSlot(4, kNupOrderZ, false, false, 3).row == 1);
static_assert(iPosterSlot(2, 0).column == 2 && iPosterSlot(2, 0).row == 1);
