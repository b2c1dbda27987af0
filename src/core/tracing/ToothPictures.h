// The tooth pictures: resource ids by fill style, tooth kind and tracing colour, and the pixel
// size that every picture of a kind has.
#pragma once

#include "core/platform/ColorRef.h"

#include <QSize>

#include <array>
#include <cstdint>

// Fill styles, in the order of the tables below.
enum ToothFillStyle : int { ToothFillOutline = 0, ToothFillGradient = 1, ToothFillFull = 2 };

inline constexpr int kToothFillStyles = 3;
inline constexpr int kToothKinds = 4;
inline constexpr int kToothColours = 7;

// [fill style][tooth kind][colour column]; colour columns: 0 black (and any colour not listed),
// 1 0xFF0000 blue, 2 0x800080 purple, 3 0x0000FF red, 4 0x00FF00 green, 5 0xFFFFFF white,
// 6 0x0066FF orange.
inline constexpr std::array<std::array<std::array<int, kToothColours>, kToothKinds>, kToothFillStyles>
    kToothPictureIds = {{
        {{{493, 494, 496, 497, 495, 507, 506},
          {483, 484, 486, 487, 485, 503, 502},
          {488, 489, 491, 492, 490, 505, 504},
          {478, 479, 481, 482, 480, 501, 500}}},
        {{{537, 538, 541, 542, 539, 543, 540},
          {523, 524, 527, 528, 525, 529, 526},
          {530, 531, 534, 535, 532, 536, 533},
          {516, 517, 520, 521, 518, 522, 519}}},
        {{{423, 427, 431, 435, 439, 515, 514},
          {422, 425, 429, 433, 437, 511, 510},
          {420, 426, 430, 434, 438, 513, 512},
          {421, 424, 428, 432, 436, 509, 508}}},
    }};

// The tracing colour (0x00BBGGRR) of each colour column; any other colour takes column 0.
inline constexpr std::array<uint32_t, kToothColours> kToothColumnColours = {
    0x000000, 0xFF0000, 0x800080, 0x0000FF, 0x00FF00, 0xFFFFFF, 0x0066FF};

// Picture size in pixels by tooth kind (U6, L6, U1, L1).
inline constexpr std::array<QSize, kToothKinds> kToothPictureSizes = {QSize(259, 406), QSize(265, 436),
                                                                      QSize(151, 457), QSize(137, 481)};

// The first table (0, 1 or 2) whose row for the tooth kind holds the id; 0 when none does or the
// kind is not 0..3.
int FindToothImageTable(int toothKind, int resourceId);

// The size of the pictures of a tooth kind; an empty size for any other kind.
QSize ToothPictureSize(int toothKind);

// The colour column of a tracing colour: its place in kToothColumnColours, else 0 (black).
int ToothColourColumn(CColorRef colour);
// The picture table a view shows: the fully filled pictures in the superimposition view without
// image (view kind 1), else the table of the fill style (1 gradient, 2 full, any other the outlines).
int ToothPictureTable(int viewKind, int fillStyle);
