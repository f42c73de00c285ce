#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vibspec {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kGreen{0, 128, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kGrey{160, 160, 160};

// Where a text stands relative to its anchor point, along each direction.
enum class Align { kStart, kCentre, kEnd };

// A canvas with a pen and a brush, pixel (0, 0) top left. Anything drawn beyond the edges is
// cut off by the surface itself.
class PlotSurface {
 public:
  virtual ~PlotSurface() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void set_pen(Rgb colour) = 0;
  virtual void set_brush(Rgb colour) = 0;
  // Fills the rectangle spanned by two opposite corners (in either order) and outlines it.
  virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void move_to(int x, int y) = 0;
  // Draws from the current position to (x, y), which becomes the current position.
  virtual void line_to(int x, int y) = 0;

  // The parts below serve the axes and the legend; a surface without text draws none.
  //
  // Draws UTF-8 text in the pen's colour. h and v place it against (x, y): kStart puts the
  // left or top edge there. upright turns it a quarter to the left, reading from bottom to top
  // (h then runs along the text, upwards).
  virtual void text(int /*x*/, int /*y*/, std::string_view /*utf8*/, Align /*h*/, Align /*v*/,
                    bool /*upright*/ = false) {}
  virtual int text_width(std::string_view utf8) const { return 7 * static_cast<int>(utf8.size()); }
  virtual int text_height() const { return 13; }
  // Until end_area(), draws into the rectangle (x, y, w, h) as if it were a surface of its own:
  // width() and height() are the rectangle's, positions count from its top-left corner, nothing
  // reaches outside it. mirrored: its pixel columns come out in reverse order.
  virtual void begin_area(int /*x*/, int /*y*/, int /*w*/, int /*h*/, bool /*mirrored*/) {}
  virtual void end_area() {}
  // Lines drawn between marks(true) and marks(false) mark places on the plot (the sticks of
  // the modes), not samples of a trace: a surface that draws the traces from the samples itself
  // still draws these.
  virtual void marks(bool /*on*/) {}
  // True for a surface that draws the traces from the samples itself and passes over the lines
  // of the traces (not the marks): nobody need work those lines out for it.
  virtual bool draws_traces() const { return false; }
};

// What a command asks of the user: modal messages and the file dialogs.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal message box with one OK button.
  virtual void show_message(const std::string& text) = 0;
  // The open dialog starting in initial_dir; nullopt when the user cancels.
  virtual std::optional<std::string> open_file(const std::string& initial_dir) = 0;
  // The save dialog starting in initial_dir; nullopt when the user cancels.
  virtual std::optional<std::string> save_file(const std::string& initial_dir) = 0;
  // Something the user should know after a command that does not stop it (imaginary modes, a
  // band narrower than the samples): shown where it needs no click to go away.
  virtual void show_note(const std::string& text) = 0;
  // The save dialog for files other than the report (the view's pictures), which asks before
  // an existing file is replaced; nullopt when the user cancels or declines.
  virtual std::optional<std::string> save_file_asking(const std::string& initial_dir) {
    return save_file(initial_dir);
  }
  // A modal list of items to pick one from (the spectra of a file that holds several), starting
  // at preselected; the index chosen, or nullopt when the user cancels. Where no list can be
  // shown, none is chosen.
  virtual std::optional<std::size_t> choose_item(const std::string& question,
                                                 const std::vector<std::string>& items,
                                                 std::size_t preselected) {
    static_cast<void>(question);
    static_cast<void>(items);
    static_cast<void>(preselected);
    return std::nullopt;
  }
};

// Long work reports how far it got; the window layer shows a progress dialog with Cancel.
class Progress {
 public:
  virtual ~Progress() = default;
  // fraction in [0, 1]. Returns false when the user asked to cancel; the caller then throws
  // CancelledError and leaves the workspace as it was.
  virtual bool advance(double fraction) = 0;
};

}  // namespace vibspec
