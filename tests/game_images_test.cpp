#include "GameDriver.h"
#include "LineRule.h"
#include "ScreenTesting.h"
#include "TilePicture.h"
#include "graphics/GameImages.h"

using rules::Cell;

namespace {

class GameImagesTest : public testing::Test {
  protected:
    const TileSet& set = BuiltInTiles();
    GameImages images{set.Tiles, set.BackColor};
    const int tw = set.TileWidth;
    const int th = set.TileHeight;

    const TBitmap& Board() { return *images.BoardImage(); }
    const TBitmap& Selector() { return *images.SelectorImage(); }

    bool BoardCellShows(int column, int row, int tile) {
        return RegionEquals(Board(), column * tw, row * th, *set.Tiles[tile]);
    }

    bool OnlyEmptyCells() {
        for (int column = 0; column < rules::Columns; ++column) {
            for (int row = 0; row < rules::Rows; ++row) {
                if (!BoardCellShows(column, row, EmptyTile)) {
                    return false;
                }
            }
        }
        return true;
    }

    // The selector is the background everywhere except a disc in `column`.
    bool SelectorShowsOnly(int column, int player) {
        for (int y = 0; y < th; ++y) {
            for (int x = 0; x < rules::Columns * tw; ++x) {
                if (x / tw == column) {
                    continue;
                }
                if (PixelOf(Selector(), x, y) != set.BackColor) {
                    return false;
                }
            }
        }
        return RegionEquals(Selector(), column * tw, 0, *set.Tiles[player]);
    }
};

TEST_F(GameImagesTest, FirstResetShowsAnEmptyBoardAndTheFirstPlayersDiscOverColumnZero) {
    EXPECT_EQ(Board().Width(), 0);

    images.ResetImages(1);

    EXPECT_EQ(Board().Width(), 672);
    EXPECT_EQ(Board().Height(), 588);
    EXPECT_EQ(Selector().Width(), 672);
    EXPECT_EQ(Selector().Height(), 98);
    EXPECT_TRUE(OnlyEmptyCells());
    EXPECT_TRUE(SelectorShowsOnly(0, 1));
}

TEST_F(GameImagesTest, ResetAfterAWonGameRemovesTheDiscsAndTheLine) {
    images.ResetImages(1);
    for (int column = 0; column < 4; ++column) {
        images.DrawBoardCell(column, 5, 1);
    }
    images.DrawWinLine({{5, 0}, {5, 3}});
    images.EraseSelectorCell(0);
    images.DrawSelectorDisc(5, 2);
    ASSERT_FALSE(OnlyEmptyCells());

    images.ResetImages(1);

    EXPECT_TRUE(OnlyEmptyCells());
    EXPECT_TRUE(SelectorShowsOnly(0, 1));
}

TEST_F(GameImagesTest, ACellChangesOnlyItsOwnPixels) {
    images.ResetImages(1);
    images.DrawSelectorDisc(2, 2);
    images.DrawSelectorDisc(4, 2);
    images.DrawSelectorDisc(3, 1);
    const std::vector<TColor> before = Snapshot(Selector());

    images.EraseSelectorCell(3);

    const std::vector<TColor> after = Snapshot(Selector());
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < 7 * tw; ++x) {
            const size_t i = y * 7 * tw + x;
            if (x >= 288 && x < 384) {
                ASSERT_EQ(after[i], set.BackColor) << x << ", " << y;
            } else {
                ASSERT_EQ(after[i], before[i]) << x << ", " << y;
            }
        }
    }
}

TEST_F(GameImagesTest, ColumnsAndTilesOffTheBoardChangeNothing) {
    images.ResetImages(2);
    const auto board = Snapshot(Board());
    const auto selector = Snapshot(Selector());

    for (const int column : {-1, 7, -1000000000, 1000000000}) {
        images.DrawBoardCell(column, 0, 1);
        images.EraseSelectorCell(column);
        images.DrawSelectorDisc(column, 1);
    }
    for (const int row : {-1, 6}) {
        images.DrawBoardCell(0, row, 1);
    }
    for (const int tile : {-1, 3}) {
        images.DrawBoardCell(0, 5, tile);
        images.DrawSelectorDisc(1, tile);
    }

    EXPECT_EQ(Snapshot(Board()), board);
    EXPECT_EQ(Snapshot(Selector()), selector);
}

struct WinLineCase {
    const char* name;
    rules::WinSegment segment;
    TPoint start;
    TPoint end;
};

void PrintTo(const WinLineCase& c, std::ostream* out) {
    *out << c.name;
}

const WinLineCase kWinLines[] = {
    {"horizontal_along_the_bottom", {{5, 0}, {5, 3}}, {48, 539}, {336, 539}},
    {"vertical_in_the_first_column", {{2, 0}, {5, 0}}, {48, 245}, {48, 539}},
    {"diagonal_from_the_corner", {{0, 0}, {3, 3}}, {48, 49}, {336, 343}},
};

class WinLineTest : public GameImagesTest, public testing::WithParamInterface<WinLineCase> {};

TEST_P(WinLineTest, RunsBetweenTheCentresHalfThePenWideOnEachSideWithRoundEnds) {
    const WinLineCase& c = GetParam();
    images.ResetImages(1);
    EXPECT_EQ(CellCentre(tw, th, c.segment.Start), c.start);
    EXPECT_EQ(CellCentre(tw, th, c.segment.End), c.end);

    images.DrawWinLine(c.segment);

    for (const auto& [centre, other] : {std::pair{c.start, c.end}, {c.end, c.start}}) {
        EXPECT_EQ(PixelOf(Board(), centre.X, centre.Y), clBlack);
        // A round end reaches 4 pixels out in every direction, but behind the end point it
        // leaves out the corners that a square end would fill.
        for (const auto& [dx, dy] : {std::pair{-4, 0}, {4, 0}, {0, -4}, {0, 4}}) {
            EXPECT_EQ(PixelOf(Board(), centre.X + dx, centre.Y + dy), clBlack);
        }
        for (const auto& [dx, dy] : {std::pair{-5, -5}, {5, 5}, {-5, 5}, {5, -5}}) {
            const bool behind = dx * (other.X - centre.X) + dy * (other.Y - centre.Y) < 0;
            if (behind) {
                EXPECT_NE(PixelOf(Board(), centre.X + dx, centre.Y + dy), clBlack);
            }
        }
    }
    // Across the middle of the line, the pixels whose centres lie at most half the pen's
    // width from it are black: the one on it and five on each side.
    const TPoint middle{(c.start.X + c.end.X) / 2, (c.start.Y + c.end.Y) / 2};
    if (c.start.Y == c.end.Y || c.start.X == c.end.X) {
        const bool horizontal = c.start.Y == c.end.Y;
        int black = 0;
        for (int d = -10; d <= 10; ++d) {
            const int x = horizontal ? middle.X : middle.X + d;
            const int y = horizontal ? middle.Y + d : middle.Y;
            black += PixelOf(Board(), x, y) == clBlack;
        }
        EXPECT_EQ(black, 2 * (WinLineWidth / 2) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Segments, WinLineTest, testing::ValuesIn(kWinLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameImagesTest, ScriptedGameEndsWithItsDiagonalStruckThrough) {
    DrivenGame game;
    images.ResetImages(game.currentPlayer);
    MoveOutcome outcome{};
    for (const int column : {0, 1, 1, 2, 2, 3, 2, 3, 3, 6, 3}) {
        const int row = rules::LandingRow(game.board, column);
        const int mover = game.currentPlayer;
        outcome = game.MakeMove(column);
        images.DrawBoardCell(column, row, mover);
    }
    ASSERT_EQ(outcome, MoveOutcome::Won);
    ASSERT_EQ(game.lastWin, (rules::WinSegment{{2, 3}, {5, 0}}));

    images.DrawWinLine(*game.lastWin);

    EXPECT_EQ(PixelOf(Board(), 336, 245), clBlack);
    EXPECT_EQ(PixelOf(Board(), 48, 539), clBlack);
    EXPECT_EQ(PixelOf(Board(), 192, 392), clBlack) << "the line passes between the cells";
    // Kept for looking at by eye; the test's working folder is in the build tree.
    SaveBmp(Board(), "board_after_diagonal_win.bmp");
}

// The images with finer copies, from the tile picture drawn finer as the program draws it.
class FinerCopyTest : public GameImagesTest, public testing::WithParamInterface<int> {
  protected:
    const int scale = GetParam();
    GameImages finer{set.Tiles, set.BackColor, DrawFinerTilePicture};

    const TBitmap& FinerTile(int tile) { return *finer.TileImageAt(tile, scale); }
    bool FinerCellShows(int column, int row, int tile) {
        return RegionEquals(*finer.BoardImageAt(scale), column * tw * scale, row * th * scale,
                            FinerTile(tile));
    }
    // The cells as a diagram, a tile number for each, "?" where no tile is shown whole.
    std::string FinerBoardCells() {
        std::string rows;
        for (int row = 0; row < rules::Rows; ++row) {
            for (int column = 0; column < rules::Columns; ++column) {
                char shown = '?';
                for (int tile = 0; tile < TileCount; ++tile) {
                    if (FinerCellShows(column, row, tile)) {
                        shown = char('0' + tile);
                    }
                }
                rows += shown;
            }
            rows += '\n';
        }
        return rows;
    }
    std::string FinerSelectorCells() {
        const TBitmap& selector = *finer.SelectorImageAt(scale);
        const auto background = FilledBitmap(tw * scale, th * scale, set.BackColor);
        std::string cells;
        for (int column = 0; column < rules::Columns; ++column) {
            const int x = column * tw * scale;
            cells += RegionEquals(selector, x, 0, FinerTile(1))   ? '1'
                     : RegionEquals(selector, x, 0, FinerTile(2)) ? '2'
                     : RegionEquals(selector, x, 0, *background)  ? '.'
                                                                  : '?';
        }
        return cells;
    }
};

// Each is drawn alone, where the game's tile lies in its picture, as many times larger.
TEST_P(FinerCopyTest, EachFinerTileIsItsColumnsOfTheFinerPicture) {
    for (int tile = 0; tile < TileCount; ++tile) {
        ASSERT_EQ(FinerTile(tile).Width(), tw * scale);
        ASSERT_EQ(FinerTile(tile).Height(), th * scale);
        EXPECT_TRUE(RegionEquals(FinerPicture(scale), tile * tw * scale, 0, FinerTile(tile)))
            << "tile " << tile;
    }
}

TEST_P(FinerCopyTest, TakesEveryDrawingOfTheGameImagesWithTheFinerTiles) {
    finer.ResetImages(1);
    ASSERT_EQ(finer.BoardImageAt(scale)->Width(), 672 * scale);
    ASSERT_EQ(finer.BoardImageAt(scale)->Height(), 588 * scale);
    ASSERT_EQ(finer.SelectorImageAt(scale)->Width(), 672 * scale);
    ASSERT_EQ(finer.SelectorImageAt(scale)->Height(), 98 * scale);
    EXPECT_EQ(FinerSelectorCells(), "1......");

    finer.DrawBoardCell(3, 5, 1);
    finer.DrawBoardCell(3, 4, 2);
    finer.DrawBoardCell(0, 0, 1);
    finer.DrawBoardCell(0, 0, 0);
    finer.EraseSelectorCell(0);
    finer.DrawSelectorDisc(6, 2);

    EXPECT_EQ(FinerBoardCells(),
              "0000000\n"
              "0000000\n"
              "0000000\n"
              "0000000\n"
              "0002000\n"
              "0001000\n");
    EXPECT_EQ(FinerSelectorCells(), "......2");
    // Cells and columns off the board are left out, as on the game's images.
    finer.DrawBoardCell(7, 0, 1);
    finer.DrawSelectorDisc(-1, 1);
    EXPECT_EQ(FinerSelectorCells(), "......2");
}

// A copy made at the end of a game, from the record of its drawings, equals one that took
// each drawing as it came, and one made half-way at another scale and back.
TEST_P(FinerCopyTest, ACopyMadeLateEqualsOneThatTookEveryDrawing) {
    GameImages late{set.Tiles, set.BackColor, DrawFinerTilePicture};
    GameImages switched{set.Tiles, set.BackColor, DrawFinerTilePicture};
    const int other = scale == 2 ? 3 : 2;
    finer.BoardImageAt(scale);
    finer.SelectorImageAt(scale);
    auto draw = [&](auto&& drawing) {
        for (GameImages* images : {&finer, &late, &switched}) {
            drawing(*images);
        }
    };
    draw([](GameImages& i) { i.ResetImages(2); });
    draw([](GameImages& i) {
        i.DrawBoardCell(1, 5, 1);
        i.DrawBoardCell(2, 4, 2);
        i.EraseSelectorCell(0);
        i.DrawSelectorDisc(3, 1);
    });
    switched.BoardImageAt(other);
    switched.SelectorImageAt(other);
    draw([](GameImages& i) {
        // A disc falls through a cell after the line is struck, as none does in a game, to
        // show that a later drawing over a cell takes the line's part in it away.
        i.DrawWinLine({{5, 0}, {2, 3}});
        i.DrawBoardCell(2, 4, 0);
        i.DrawBoardCell(2, 4, 1);
        i.EraseSelectorCell(3);
        i.DrawSelectorDisc(5, 2);
    });

    for (GameImages* images : {&late, &switched}) {
        EXPECT_EQ(PixelDifference(images->BoardImageAt(scale)->Pixels(), {0, 0},
                                  finer.BoardImageAt(scale)->Pixels()),
                  "");
        EXPECT_EQ(PixelDifference(images->SelectorImageAt(scale)->Pixels(), {0, 0},
                                  finer.SelectorImageAt(scale)->Pixels()),
                  "");
    }
}

TEST_P(FinerCopyTest, IsReleasedWithTheGameImages) {
    finer.ResetImages(1);
    ASSERT_NE(finer.BoardImageAt(scale), finer.BoardImage());

    finer.FreeImages();

    EXPECT_EQ(finer.BoardImageAt(scale), nullptr);
    EXPECT_EQ(finer.SelectorImageAt(scale), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scales, FinerCopyTest, testing::Values(2, 3),
                         [](const auto& info) { return "at_scale_" + std::to_string(info.param); });

// The line on a copy covers exactly the pixels whose centre lies within half its width of the
// segment between the centres of the end cells, all at the copy's scale: nothing else on the
// board is black.
class FinerWinLineTest : public GameImagesTest,
                         public testing::WithParamInterface<std::tuple<WinLineCase, int>> {};

TEST_P(FinerWinLineTest, IsAsManyTimesWideBetweenTheCentresAtThatScale) {
    const auto& [c, scale] = GetParam();
    GameImages finer{set.Tiles, set.BackColor, DrawFinerTilePicture};
    finer.ResetImages(1);
    finer.DrawWinLine(c.segment);
    const TBitmap& board = *finer.BoardImageAt(scale);

    const TPoint start = CellCentre(tw * scale, th * scale, c.segment.Start);
    const TPoint end = CellCentre(tw * scale, th * scale, c.segment.End);
    EXPECT_EQ(start, (TPoint{c.start.X * scale, c.start.Y * scale}));
    EXPECT_EQ(end, (TPoint{c.end.X * scale, c.end.Y * scale}));
    for (int y = 0; y < board.Height(); ++y) {
        const std::uint32_t* row = board.Pixels().Row(y);
        for (int x = 0; x < board.Width(); ++x) {
            ASSERT_EQ(UnpackColor(row[x]) == clBlack,
                      Covered(start, end, WinLineWidth * scale, {x, y}))
                << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Segments, FinerWinLineTest,
                         testing::Combine(testing::ValuesIn(kWinLines), testing::Values(2, 3)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_at_scale_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(GameImagesTest, WithoutAFinerPictureEveryScaleShowsTheGameImages) {
    images.ResetImages(1);
    for (const int scale : {2, 3}) {
        EXPECT_EQ(images.BoardImageAt(scale), images.BoardImage());
        EXPECT_EQ(images.SelectorImageAt(scale), images.SelectorImage());
        EXPECT_EQ(images.TileImageAt(1, scale), set.Tiles[1].get());
    }
}

// A finer picture that cannot be drawn is asked for once for each tile at each scale, not
// again on every paint that wants it: the views show the game's images meanwhile.
TEST_F(GameImagesTest, AFinerPictureThatFailsIsAskedForOnceForEachTile) {
    int asked = 0;
    GameImages failing{set.Tiles, set.BackColor, [&](int, const TRect&) {
                           ++asked;
                           return std::unique_ptr<TBitmap>();
                       }};
    failing.ResetImages(1);

    for (int paint = 0; paint < 3; ++paint) {
        EXPECT_EQ(failing.BoardImageAt(2), failing.BoardImage());
        EXPECT_EQ(failing.SelectorImageAt(2), failing.SelectorImage());
        EXPECT_EQ(failing.TileImageAt(1, 2), set.Tiles[1].get());
    }

    EXPECT_EQ(asked, 2) << "the empty cell, which the board and the selector need, and disc 1";
}

TEST(CellCentre, RoundsDownForAnOddTileWidth) {
    EXPECT_EQ(CellCentre(97, 98, Cell{0, 0}).X, 48);
    EXPECT_EQ(CellCentre(97, 98, Cell{0, 1}).X, 145);
}

}  // namespace
