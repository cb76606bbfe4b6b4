// The fixed facts of the driver's two tables, read by the driver layer, the
// screens and the reports alike: which host codes the printer map covers,
// the screen graphics items, and the printer codes the editor's grid shows.
#pragma once

// The printer map: one printer code for each host code 20 to 9F.
constexpr int kFirstHostCode = 0x20;
constexpr int kPrinterEntries = 128;
constexpr int kLastHostCode = kFirstHostCode + kPrinterEntries - 1;

// The screen graphics table: one code for each item, in this order.
enum GraphicsItem {
  kBottomLeftElbow,
  kBottomRightElbow,
  kTopLeftElbow,
  kTopRightElbow,
  kHorizontalSegment,
  kVerticalSegment,
  kTopBrace,
  kBottomBrace,
  kBullet,
  kPanelSeparator,
};
constexpr int kGraphicsItems = kPanelSeparator + 1;

// The printer codes the printer map editor's grid shows and takes: its rows
// 2x to Ex.
constexpr unsigned kFirstGridCode = 0x20;
constexpr unsigned kLastGridCode = 0xEF;
constexpr bool in_editor_grid(unsigned code) { return code >= kFirstGridCode && code <= kLastGridCode; }
