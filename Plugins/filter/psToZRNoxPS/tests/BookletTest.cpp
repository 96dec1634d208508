/*
 * Checks the booklet arithmetic: how many positions a job and its covers need, which page each
 * position holds, and the order in which positions are put on sheets. The positions helper takes
 * the count T from iBookletPositions and asks bJudgementMatrix about each position, so an expected
 * list reads as page numbers with -1 for a blank. Fixed examples come first, then a sweep over
 * cover pairs and page counts that checks general rules.
 */
#include "filter/Booklet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What each position of the booklet holds: the page of spool file A, or -1.
std::vector<int> positions(int pages, int front, int back) {
    const int T = iBookletPositions(pages, front, back);
    std::vector<int> out(static_cast<size_t>(T), -1);
    for (int i = 0; i < T; ++i) {
        int page = -1;
        if (bJudgementMatrix(front, back, i, T, pages, &page)) out[static_cast<size_t>(i)] = page;
    }
    return out;
}

// The positions of the booklet order, as phase 1 lists them.
std::vector<int> order(int booklet, int T) {
    std::vector<int> out;
    for (int k = 0; k < T; ++k) out.push_back(iBookletImpositionIndex(booklet, k, T));
    return out;
}

// Pages of the job that a cover uses up. A blank cover gives 0 here like no cover at all, yet it
// still claims the outer sheet.
int coverPages(int mode) { return mode == kCoverSingle ? 1 : mode == kCoverDouble ? 2 : 0; }

}  // namespace

TEST(Booklet, ImpositionOrderOfEachKind) {
    // Neighbours in the list share a side and add up to T - 1: for 8 positions 7+0, 1+6, 5+2 and
    // 3+4. Kind 2 starts with the outermost sheet, kind 1 with the innermost.
    EXPECT_EQ(order(2, 8), (std::vector<int>{7, 0, 1, 6, 5, 2, 3, 4}));
    EXPECT_EQ(order(3, 8), order(2, 8));
    EXPECT_EQ(order(1, 8), (std::vector<int>{4, 3, 2, 5, 6, 1, 0, 7}));
    EXPECT_EQ(order(4, 8), order(1, 8));
    EXPECT_EQ(order(2, 4), (std::vector<int>{3, 0, 1, 2}));
}

// With any cover, positions 0, 1, T - 2 and T - 1 belong to the covers. Five pages with a blank
// front thus need 8 inner positions plus those 4, giving 12, and start at position 2.
TEST(Booklet, CoversOnTheOuterSheet) {
    struct Case {
        const char* what;
        int pages, front, back;
        std::vector<int> expected;
    } cases[] = {
        {"6 pages, no covers", 6, kCoverNone, kCoverNone, {0, 1, 2, 3, 4, 5, -1, -1}},
        {"5 pages, blank front", 5, kCoverBlank, kCoverNone, {-1, -1, 0, 1, 2, 3, 4, -1, -1, -1, -1, -1}},
        {"6 pages, double front and back", 6, kCoverDouble, kCoverDouble, {0, 1, 2, 3, -1, -1, 4, 5}},
        {"4 pages, single front and back", 4, kCoverSingle, kCoverSingle, {0, -1, 1, 2, -1, -1, -1, 3}},
        {"2 pages, double front and single back", 2, kCoverDouble, kCoverSingle, {0, 1, -1, -1}},
        {"1 page, single front and back", 1, kCoverSingle, kCoverSingle, {0, -1, -1, -1}},
        {"1 page, double back", 1, kCoverNone, kCoverDouble, {-1, -1, -1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(positions(c.pages, c.front, c.back), c.expected) << c.what;
}

TEST(Booklet, ChosenCellsKeepTheSheetCountWhole) {
    // P mod 4 = 3 with Single / Single, None / Double and Blank / Double.
    EXPECT_EQ(iBookletPositions(7, kCoverSingle, kCoverSingle), 12);
    // The double back cover takes two of the seven pages; the other five need 8 positions, and the
    // outer sheet adds 4.
    EXPECT_EQ(iBookletPositions(7, kCoverNone, kCoverDouble), 12);
    EXPECT_EQ(iBookletPositions(3, kCoverBlank, kCoverDouble), 8);
    EXPECT_EQ(positions(3, kCoverSingle, kCoverSingle), (std::vector<int>{0, -1, 1, -1, -1, -1, -1, 2}));

    // Every cover combination and page count: whole sheets, the outer sheet
    // for the covers, the other pages in reading order, each page once.
    for (int front = 0; front <= 3; ++front) {
        for (int back = 0; back <= 3; ++back) {
            for (int P = 1; P <= 41; ++P) {
                const std::string what = "front " + std::to_string(front) + " back " + std::to_string(back) +
                                         " pages " + std::to_string(P);
                const std::vector<int> at = positions(P, front, back);
                const int T = static_cast<int>(at.size());
                ASSERT_EQ(T % 4, 0) << what;
                ASSERT_GE(T, P) << what;
                // The worst case is 7: three blanks that fill up the inner sheets and four on an
                // outer sheet that carries no page.
                ASSERT_LT(T - P, 8) << what;  // never a whole blank sheet more than needed
                std::vector<int> seen(static_cast<size_t>(P), 0);
                int last = -1;
                for (int i = 0; i < T; ++i) {
                    const int page = at[static_cast<size_t>(i)];
                    if (page < 0) continue;
                    ++seen[static_cast<size_t>(page)];
                    const bool outer = (front || back) && (i <= 1 || i >= T - 2);
                    if (!outer) {
                        EXPECT_GT(page, last) << what << " position " << i;
                        last = page;
                    }
                }
                const int f = coverPages(front), b = coverPages(back);
                for (int page = 0; page < P; ++page) EXPECT_EQ(seen[static_cast<size_t>(page)], 1) << what << " page " << page;
                // Without covers the outer positions hold ordinary pages, so the cover checks
                // below don't apply.
                if (!front && !back) continue;
                for (int k = 0; k < 2; ++k) {
                    EXPECT_EQ(at[static_cast<size_t>(k)], k < f && k < P ? k : -1) << what;
                    const int fromEnd = P - 1 - k;
                    // The back cover counts from the last page but can't take one the front
                    // already has: with two pages, a double front and a single back, fromEnd is 1,
                    // below f = 2, so the last position stays blank.
                    EXPECT_EQ(at[static_cast<size_t>(T - 1 - k)], k < b && fromEnd >= f ? fromEnd : -1) << what;
                }
            }
        }
    }
}

TEST(Booklet, OddModesAndEmptyJobs) {
    EXPECT_EQ(iBookletPositions(0, kCoverBlank, kCoverBlank), 0);
    EXPECT_EQ(iBookletPositions(5, 7, -1), 8);  // unknown modes count as none
    int page = 0;
    // Valid positions run from 0 to T - 1, so 8 and -1 lie just outside a booklet of 8.
    EXPECT_FALSE(bJudgementMatrix(kCoverNone, kCoverNone, 8, 8, 5, &page));
    EXPECT_FALSE(bJudgementMatrix(kCoverNone, kCoverNone, -1, 8, 5, &page));
}
