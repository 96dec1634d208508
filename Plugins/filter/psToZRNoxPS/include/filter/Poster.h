// Poster: each spooled page enlarged over 1 x 2, 2 x 2, 3 x 3 or 4 x 4 sheets,
// with the covers, interleave sheets and trays of the other layouts.
#pragma once

#include <cups/cups.h>

#include <cstdio>

struct SheetJob;

// Tiles per page of a poster kind (1 "1x2" to 4 "4x4"); 1 for any other value.
int iPosterTiles(int kind);

// Where the tile of tile counter m sits: the page is translated by (x, y) and
// scaled by (scaleX, scaleY) after the sheet's margin offset (and its quarter
// turn for 1 x 2 portrait and larger landscape posters).
struct PosterPlacement {
    double x = 0;
    double y = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
};
PosterPlacement vCreateOffsetWithPoster(const SheetJob& job, int kind, int m);

// The poster's own frame kind beside the border kinds: the dashed cutting line.
constexpr int kPosterFrameDashed = 5;
// The dashed frame or the plain one (single border kinds) just inside the margins.
void vWriteFramePoster(FILE* out, int frameType, double width, double height, double left, double bottom);

// Spool file A to standard output. When the page size or the margins leave
// no room, or A holds no page, the first pass goes out unchanged.
void vConvertPoster(int count, cups_option_t* options);
