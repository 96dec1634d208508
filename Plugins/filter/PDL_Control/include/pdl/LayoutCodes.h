// The small codes the option readers give the layouts, by name.
#pragma once

// iGetOrient and iGetPageOrient.
enum PageOrientation : int {
    kOrientPortrait = 1,
    kOrientLandscape = 2,
    kOrientReversePortrait = 3,
    kOrientReverseLandscape = 4,
};
constexpr bool bLandscapeOrientation(int orient) {
    return orient == kOrientLandscape || orient == kOrientReverseLandscape;
}

// iGetBooklet: where the booklet is bound.
enum BookletKind : int {
    kBookletNone = 0,
    kBookletRightBinding = 1,
    kBookletLeftBinding = 2,
    kBookletBottomBinding = 3,
    kBookletTopBinding = 4,
};

// iGetPMBorderLine: the frame around each logical page.
enum BorderKind : int {
    kBorderNone = 0,
    kBorderSingleHairline = 1,
    kBorderDoubleHairline = 2,
    kBorderSingleThinline = 3,
    kBorderDoubleThinline = 4,
};
constexpr bool bHairlineBorder(int kind) { return kind == kBorderSingleHairline || kind == kBorderDoubleHairline; }
constexpr bool bSingleBorder(int kind) { return kind == kBorderSingleHairline || kind == kBorderSingleThinline; }
constexpr bool bDoubleBorder(int kind) { return kind == kBorderDoubleHairline || kind == kBorderDoubleThinline; }

// iGetPoster: the grid of sheets a page is enlarged onto.
enum PosterKind : int {
    kPosterNone = 0,
    kPoster1x2 = 1,
    kPoster2x2 = 2,
    kPoster3x3 = 3,
    kPoster4x4 = 4,
};
