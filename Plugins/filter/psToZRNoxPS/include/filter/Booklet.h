// Booklet: phase 1 puts the spooled pages into booklet order, adding blank
// pages for the covers and to fill the last sheet; phase 2 puts two pages of
// that order side by side on each sheet side, read from spool file A.
#pragma once

#include <cups/cups.h>

// Cover modes of the front and the back cover.
enum BookletCover : int {
    kCoverNone = 0,
    kCoverBlank = 1,
    kCoverSingle = 2,  // printed on one side: one page of the job
    kCoverDouble = 3,  // printed on both sides: two pages of the job
};

// Pages added to a booklet of P pages, by [back mode][front mode][P mod 4];
// 0 means P rounded up to a multiple of 4. The fifth row and column are empty.
extern const int iAddWriteMatrix[5][5][4];

// T, the positions of the booklet: always a multiple of 4 (0 for no pages).
int iBookletPositions(int pages, int frontCover, int backCover);

// Which page of spool file A (from 0) goes to position i of T; false leaves
// the position blank. The outer sheet (0, 1, T - 2, T - 1) carries the covers.
bool bJudgementMatrix(int frontCover, int backCover, int position, int positions, int pages, int* page);

// The position that the k-th page in booklet order takes (k from 0 to T - 1),
// for the booklet kind: left and bottom bindings from the outer sheet in,
// right and top bindings from the inner sheet out.
int iBookletImpositionIndex(int booklet, int k, int positions);

// The booklet order of spool file A's pages. When the page size or the
// margins leave no room for two pages, or A holds no page, the first pass
// goes to standard output unchanged and there is no order.
void vConvertBooklet1stPhase(int count, cups_option_t* options);
// The pages in booklet order to standard output; nothing without the order.
void vConvertBooklet2ndPhase(int count, cups_option_t* options);
