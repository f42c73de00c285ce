// The batch command's SVG and PDF pictures: traces clipped to the frame, the size asked for, a PDF
// that renders like the PNG.
#include <gtest/gtest.h>

#include <QtCore/QXmlStreamReader>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "tests/cli/batch_run.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::BatchRun;
using testing::TempDir;

// Reads the number after ' name="' in one element's text. The +3 skips the space, the '=' and the
// opening quote. Returns NaN when the attribute is absent. The leading space stops a search for y
// from matching ry.
double attribute(const std::string& element, const std::string& name) {
  const std::size_t at = element.find(" " + name + "=\"");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(element.c_str() + at + name.size() + 3, nullptr);
}

// Returns the text between the first double quote at or after from and the next one. from must
// therefore point at or before the attribute's opening quote.
std::string quoted(const std::string& text, std::size_t from) {
  const std::size_t open = text.find('"', from);
  return text.substr(open + 1, text.find('"', open + 1) - open - 1);
}

// One polyline, with the stroke and transform of the group start most recently seen before it in
// the text.
struct SvgLine {
  std::string stroke;
  std::string transform;
  std::vector<std::pair<double, double>> points;
};

// Every polyline of a document that Qt's generator wrote, with the stroke and the transform of
// the group around it.
std::vector<SvgLine> polylines(const std::string& svg) {
  std::vector<SvgLine> lines;
  std::string stroke, transform;
  // The scan steps from '<' to '<'. A closing '</g' does not start with '<g ', so it changes
  // nothing. Each group start sets both stroke and transform, to empty when the group lacks them.
  for (std::size_t at = 0; (at = svg.find('<', at)) != std::string::npos; ++at) {
    const std::size_t end = svg.find('>', at);
    const std::string element = svg.substr(at, end - at);
    if (element.rfind("<g ", 0) == 0) {
      const std::size_t s = element.find(" stroke=\"");
      stroke = s == std::string::npos ? "" : quoted(element, s);
      const std::size_t t = element.find(" transform=\"");
      transform = t == std::string::npos ? "" : quoted(element, t);
    } else if (element.rfind("<polyline", 0) == 0) {
      SvgLine line{stroke, transform, {}};
      // A points value such as '10,20 30,40' gives (10,20) and (30,40). The char swallows each
      // comma, and >> skips the spaces between pairs.
      std::istringstream points(quoted(element, element.find(" points=")));
      double x = 0, y = 0;
      char comma = 0;
      while (points >> x >> comma >> y) line.points.emplace_back(x, y);
      lines.push_back(line);
    }
  }
  return lines;
}

// The frame's outline: the first rectangle drawn in black, through the centres of its pixels.
struct Frame {
  double left = 0, top = 0, right = 0, bottom = 0;
};
// Finds the first black-stroked group, then the first rect after it. With x=50 and width=900 it
// gives left 50.5 and right 949.5, in the SVG's user units.
Frame frame_of(const std::string& svg) {
  const std::size_t group = svg.find("stroke=\"#000000\"");
  const std::size_t rect = svg.find("<rect", group);
  const std::string element = svg.substr(rect, svg.find('>', rect) - rect);
  const double x = attribute(element, "x"), y = attribute(element, "y");
  // The plot area lies half a pixel inside the outline's centre line.
  return {x + 0.5, y + 0.5, x + attribute(element, "width") - 0.5,
          y + attribute(element, "height") - 0.5};
}

TEST(VectorPicture, NoTracePointLiesOutsideTheFrameAfterAZoom) {
  TempDir dir;
  struct Case {
    const char* what;
    std::vector<std::string> options;
  };
  // Bands of acetylene and HCN taller than a narrow range's y axis leave the frame at its top.
  const Case cases[] = {
      {"zoomed into the strongest bands", {"--xmin", "600", "--xmax", "800"}},
      {"zoomed past both ends of the samples", {"--xmin", "-500", "--xmax", "5000"}},
      {"zoomed at print size",
       {"--xmin", "700", "--xmax", "750", "--size", "180x110mm", "--dpi", "300"}},
      {"a few samples, wide lines", {"--points", "1000", "--xmin", "650", "--xmax", "900"}},
  };
  // Each zoom draws both spectra with axes to SVG, then checks every trace point against the
  // frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"plot",
                                  "--kind",
                                  "ir",
                                  testing::fixture("acetylene_ir.out"),
                                  testing::fixture("hcn_ts.out"),
                                  "--axes",
                                  "--svg",
                                  dir.file("z.svg")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const BatchRun r = testing::run_cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string svg = testing::read_file(dir.file("z.svg"));
    const Frame f = frame_of(svg);
    // A frame whose left edge is not left of its right edge means the rect was not found or read.
    ASSERT_LT(f.left, f.right);
    int traces = 0;
    // Besides the black ticks and the grey zero line, white strokes are skipped as well. Every
    // other polyline counts as a trace or a legend sample.
    for (const SvgLine& line : polylines(svg)) {
      // Ticks are black and the zero line grey; every other line is a trace or a legend sample.
      if (line.stroke == "#000000" || line.stroke == "#a0a0a0" || line.stroke == "#ffffff")
        continue;
      ++traces;
      // Traces are written with an identity matrix, so their points are already in frame
      // coordinates and can be compared directly. The stacked test below has to apply the matrix.
      EXPECT_EQ(line.transform, "matrix(1,0,0,1,0,0)");
      for (const auto& [x, y] : line.points) {
        // The 1e-3 margin allows for the rounding of the decimals written into the SVG.
        ASSERT_GE(x, f.left - 1e-3) << line.stroke;
        ASSERT_LE(x, f.right + 1e-3) << line.stroke;
        ASSERT_GE(y, f.top - 1e-3) << line.stroke;
        ASSERT_LE(y, f.bottom + 1e-3) << line.stroke;
      }
    }
    // At least three traces: the two spectra and their difference, which is drawn by default when
    // two files are given.
    EXPECT_GE(traces, 3);
  }
}

// Returns up to 40 raw characters after key, or an empty text when key is absent; callers compare
// only a prefix of it.
std::string pdf_number(const std::string& pdf, const std::string& key) {
  const std::size_t at = pdf.find(key);
  return at == std::string::npos ? "" : pdf.substr(at + key.size(), 40);
}

TEST(VectorPicture, SizeInPixelsOrMillimetres) {
  TempDir dir;
  struct Case {
    std::vector<std::string> size;
    int png_width, png_height;
    std::string svg_size;
    const char* media_box;  // PDF points: 72 per inch
  };
  // Without --dpi the sizes imply 96 pixels per inch. 500 px is 500/96 in = 132.292 mm and 500 ×
  // 72/96 = 375 pt. 180 × 110 mm at 300 dpi is 2125.98 × 1299.2 px, rounded to 2126 × 1299, and
  // 510.2 pt wide. 80.5 × 60 mm at 150 dpi gives 475 × 354 px and 228.2 pt.
  const Case cases[] = {
      {{}, 1047, 585, "width=\"277.019mm\" height=\"154.781mm\"", "[0 0 785"},
      {{"--size", "500x200"}, 500, 200, "width=\"132.292mm\" height=\"52.9167mm\"", "[0 0 375"},
      // 180 mm at 300 dpi is 2125.98 pixels.
      {{"--size", "180x110mm", "--dpi", "300"},
       2126,
       1299,
       "width=\"180mm\" height=\"110mm\"",
       "[0 0 510"},
      {{"--dpi", "150", "--size", "80.5x60mm"},
       475,
       354,
       "width=\"80.5mm\" height=\"60mm\"",
       "[0 0 228"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.svg_size);
    std::vector<std::string> args{"plot",
                                  "--kind",
                                  "ir",
                                  testing::fixture("acetylene_ir.out"),
                                  "--axes",
                                  "--png",
                                  dir.file("s.png"),
                                  "--svg",
                                  dir.file("s.svg"),
                                  "--pdf",
                                  dir.file("s.pdf")};
    args.insert(args.end(), c.size.begin(), c.size.end());
    const BatchRun r = testing::run_cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const QImage png(QString::fromStdString(dir.file("s.png")));
    EXPECT_EQ(png.width(), c.png_width);
    EXPECT_EQ(png.height(), c.png_height);
    const std::string svg = testing::read_file(dir.file("s.svg"));
    EXPECT_NE(svg.find(c.svg_size), std::string::npos) << svg.substr(0, 200);
    const std::string pdf = testing::read_file(dir.file("s.pdf"));
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // Matching a prefix such as '[0 0 785' accepts any fraction that follows, as in 1047 × 0.75 =
    // 785.25.
    EXPECT_EQ(pdf_number(pdf, "/MediaBox ").rfind(c.media_box, 0), 0u)
        << pdf_number(pdf, "/MediaBox ");
  }
  struct Bad {
    std::vector<std::string> options;
    const char* message;
  };
  // Each bad size exits 2. 2000 mm at 300 dpi is about 23622 px, over the 20000 limit. The last
  // case points --pdf at the file --png already writes.
  const Bad bad[] = {
      {{"--size", "180x110cm"}, "--size needs a whole number"},
      {{"--size", "0x110mm"}, "--size in mm needs two sizes above 0"},
      {{"--size", "2000x2000mm", "--dpi", "300"}, "pixels; each side is 1 to 20000"},
      {{"--dpi", "5"}, "--dpi needs a whole number from 10 to 2400"},
      {{"--pdf", dir.file("s.png")}, "--png and --pdf name the same file"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.message);
    std::vector<std::string> args{
        "plot", "--kind", "ir", testing::fixture("acetylene_ir.out"), "--png", dir.file("s.png")};
    args.insert(args.end(), b.options.begin(), b.options.end());
    const BatchRun r = testing::run_cli(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
  }
}

// The style file's defaults draw today's picture, byte for byte; the Okabe–Ito palette changes
// the traces' colours and nothing else.
TEST(VectorPicture, DefaultStyleIsTodaysPictureAndThePaletteOnlyRecolours) {
  TempDir dir;
  const std::string defaults =
      dir.write("default.style", "palette = classic\nline-width = 1\nfont-size = 11\n");
  const std::string safe = dir.write("safe.style", "palette = okabe-ito\n");
  // Converting to RGB32 lets two pictures be compared pixel by pixel, whatever format each PNG was
  // read in.
  auto picture = [&](const std::vector<std::string>& more, const std::string& png) {
    std::vector<std::string> args{"plot",
                                  "--kind",
                                  "ir",
                                  testing::fixture("acetylene_ir.out"),
                                  testing::fixture("hcn_ts.out"),
                                  "--axes",
                                  "--png",
                                  png};
    args.insert(args.end(), more.begin(), more.end());
    const BatchRun r = testing::run_cli(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  };
  const QImage today = picture({}, dir.file("today.png"));
  // A style file that spells out the defaults must give exactly the picture drawn without --style.
  EXPECT_EQ(picture({"--style", defaults}, dir.file("default.png")), today);
  const QImage recoloured = picture({"--style", safe}, dir.file("safe.png"));
  // Same size, or the per-pixel loop below would compare different places.
  ASSERT_EQ(recoloured.size(), today.size());
  int changed = 0;
  for (int y = 0; y < today.height(); ++y) {
    for (int x = 0; x < today.width(); ++x) {
      const QRgb was = today.pixel(x, y);
      const QRgb is = recoloured.pixel(x, y);
      // Only pixels that differ are examined, and each must map from a trace colour to a palette
      // colour.
      if (was == is) continue;
      ++changed;
      // Blue, green and red became Okabe-Ito's blue, bluish green and vermillion.
      const bool trace = was == qRgb(0, 0, 255) || was == qRgb(0, 128, 0) || was == qRgb(255, 0, 0);
      ASSERT_TRUE(trace) << x << "," << y;
      ASSERT_TRUE(is == qRgb(0, 114, 178) || is == qRgb(0, 158, 115) || is == qRgb(213, 94, 0))
          << x << "," << y;
    }
  }
  // A floor on changed pixels, so that a palette that recoloured nothing would fail.
  EXPECT_GT(changed, 1000);
}

// text as PDF writes a text string of its document information: UTF-16BE after a byte order mark.
std::string pdf_text_string(const std::string& text) {
  // Holds only for ASCII text: each byte becomes a zero byte followed by itself, after the FE FF
  // mark, so 'ab' becomes FE FF 00 61 00 62.
  std::string utf16 = "\xFE\xFF";
  for (char c : text) {
    utf16 += '\0';
    utf16 += c;
  }
  return utf16;
}

// One plot with every recorded setting changed from its default is written as PNG, SVG and PDF at
// 150 dpi. Each setting must appear as a line in all three pictures' metadata.
TEST(VectorPicture, EachPictureRecordsHowItWasMade) {
  TempDir dir;
  const BatchRun r = testing::run_cli({"plot",
                                       "--kind",
                                       "ir",
                                       testing::fixture("acetylene_ir.out"),
                                       testing::fixture("hcn_ts.out"),
                                       "--axes",
                                       "--scale1",
                                       "0.96",
                                       "--lorentz-fwhm",
                                       "12",
                                       "--xmin",
                                       "500",
                                       "--xmax",
                                       "1500",
                                       "--png",
                                       dir.file("m.png"),
                                       "--svg",
                                       dir.file("m.svg"),
                                       "--pdf",
                                       dir.file("m.pdf"),
                                       "--dpi",
                                       "150"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines{
      "spectrum 1: acetylene_ir.out",    "spectrum 2: hcn_ts.out",
      "shape: Lorentzian, FWHM 12 cm-1", "points: 20000",
      "range: 500 to 1500 cm-1",         "frequency scale factors: 0.96, 1"};
  const QImage png(QString::fromStdString(dir.file("m.png")));
  // VIBSPEC_VERSION is a string macro joined to the literal, so the expected text is fixed at
  // compile time.
  EXPECT_EQ(png.text("Software").toStdString(), "vibspec " VIBSPEC_VERSION);
  EXPECT_EQ(png.text("spectrum 2").toStdString(), "hcn_ts.out");
  // 150 dots per inch is 150 / 0.0254 = 5905.5 per metre, stored as 5906.
  EXPECT_EQ(png.dotsPerMeterX(), 5906);  // 150 dpi
  const std::string svg = testing::read_file(dir.file("m.svg"));
  const std::string pdf = testing::read_file(dir.file("m.pdf"));
  EXPECT_NE(svg.find("<dc:creator>vibspec " VIBSPEC_VERSION "</dc:creator>"), std::string::npos);
  // The metadata block must come before the first drawn group.
  EXPECT_LT(svg.find("<metadata>"), svg.find("<g "));
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_NE(png.text("Description").toStdString().find(line), std::string::npos);
    EXPECT_NE(svg.find("<desc>"), std::string::npos);
    EXPECT_NE(svg.find(line), std::string::npos);
    EXPECT_NE(pdf.find(line), std::string::npos);  // the XMP packet is not compressed
  }
  // The Creator and Title entries hold the UTF-16BE bytes built by pdf_text_string inside a
  // literal string.
  EXPECT_NE(pdf.find("/Creator (" + pdf_text_string("vibspec " VIBSPEC_VERSION) + ")"),
            std::string::npos);
  EXPECT_NE(pdf.find("/Title (" + pdf_text_string("vibspec plot") + ")"), std::string::npos);
}

// The text of every element named name in an XML document, joined; the parser's error when the
// document is not well-formed.
std::string xml_element_text(const std::string& xml, const char* name) {
  // Collects the text of every element with that qualified name, including the text of its
  // children. A parse error returns a message instead. That message holds none of the expected
  // lines, so the checks that use it fail and show it.
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  std::string text;
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement &&
        reader.qualifiedName() == QLatin1String(name)) {
      text += reader.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
    }
  }
  if (reader.hasError()) return "not well-formed: " + reader.errorString().toStdString();
  return text;
}

// A file name with markup characters, control characters or bytes that are no UTF-8 still gives
// pictures whose metadata parse and hold the name, as do the lines that say how the modes became
// bands.
TEST(VectorPicture, AnyFileNameGivesMetadataThatParses) {
  TempDir dir;
  // The UTF-8 bytes of the replacement character. In the second case the control character and the
  // 0xFF byte each become one of these, while the quotes are kept.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::string name;
    std::string shown;  // as the metadata hold it
    std::vector<std::string> options;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"markup characters",
       "a<b>&c.out",
       "a<b>&c.out",
       {"--kind", "ir", "--scale1", "0.96", "--no-imaginary"},
       {"frequency scale factors: 0.96, 1", "imaginary modes: left out"}},
      {"a control character, a Latin-1 byte and quotes",
       "x\x01\xFF\"'.out",
       "x" + fffd + fffd + "\"'.out",
       {"--kind", "raman", "--raman-intensity", "785:77"},
       {"frequency scale factors: 1, 1", "Raman intensities: laser 785 nm (12738.85 cm-1), 77 K"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same Raman fixture is copied under each awkward name, so only the name differs between
    // cases.
    const std::string input = dir.file(c.name);
    std::filesystem::copy_file(testing::fixture("co2_raman.out"), input,
                               std::filesystem::copy_options::overwrite_existing);
    // The base arguments carry no --kind; each case's options supply it.
    std::vector<std::string> args{"plot",
                                  input,
                                  "--axes",
                                  "--png",
                                  dir.file("m.png"),
                                  "--svg",
                                  dir.file("m.svg"),
                                  "--pdf",
                                  dir.file("m.pdf")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const BatchRun r = testing::run_cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = c.lines;
    lines.push_back("spectrum 1: " + c.shown);
    const std::string svg = testing::read_file(dir.file("m.svg"));
    const std::string pdf = testing::read_file(dir.file("m.pdf"));
    const std::size_t xmp = pdf.find("<x:xmpmeta");
    ASSERT_NE(xmp, std::string::npos);
    // Only the XMP packet is well-formed XML, so it is cut out of the PDF before parsing; 12 is
    // the length of '</x:xmpmeta>'.
    const std::string xmp_packet = pdf.substr(xmp, pdf.find("</x:xmpmeta>") + 12 - xmp);
    const QImage png(QString::fromStdString(dir.file("m.png")));
    // The four places each picture records its description are SVG desc, SVG dc:description, the
    // PDF's XMP dc:description and the PNG's Description text.
    for (const auto& [where, text] :
         {std::pair{"SVG desc", xml_element_text(svg, "desc")},
          std::pair{"SVG metadata", xml_element_text(svg, "dc:description")},
          std::pair{"PDF XMP", xml_element_text(xmp_packet, "dc:description")},
          std::pair{"PNG text", png.text("Description").toStdString()}}) {
      SCOPED_TRACE(where);
      // Each line must be followed by a newline, so the lines stay separate rather than run
      // together.
      for (const std::string& line : lines)
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << text;
    }
    // The PNG also keeps the file name under its own 'spectrum 1' key, with the same
    // substitutions.
    EXPECT_EQ(png.text("spectrum 1").toStdString(), c.shown);
  }
}

// How much of the coloured ink of a has ink of nearly the same colour within two pixels in b.
double coloured_ink_found(const QImage& a, const QImage& b) {
  // Coloured means the channels spread by more than 100. Blue (0,0,255) spreads 255 and counts;
  // black, white and greys such as (160,160,160) spread 0 and do not.
  auto coloured = [](QRgb c) {
    const int r = qRed(c), g = qGreen(c), bl = qBlue(c);
    return std::max({r, g, bl}) - std::min({r, g, bl}) > 100;
  };
  // Near means the channel differences add up to less than 160. (0,0,255) and (30,30,200) differ
  // by 30 + 30 + 55 = 115, so they are near.
  auto near = [](QRgb c, QRgb d) {
    return std::abs(qRed(c) - qRed(d)) + std::abs(qGreen(c) - qGreen(d)) +
               std::abs(qBlue(c) - qBlue(d)) <
           160;
  };
  long ink = 0, found = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb c = a.pixel(x, y);
      if (!coloured(c)) continue;
      ++ink;
      bool hit = false;
      // Searches a 5 × 5 window around the pixel, clipped at b's edges, and stops at the first
      // match.
      for (int dy = -2; dy <= 2 && !hit; ++dy) {
        for (int dx = -2; dx <= 2 && !hit; ++dx) {
          const int u = x + dx, v = y + dy;
          hit = u >= 0 && v >= 0 && u < b.width() && v < b.height() && near(c, b.pixel(u, v));
        }
      }
      found += hit ? 1 : 0;
    }
  }
  // An image with no coloured ink scores 0, so the checks that need more than 0.9 fail.
  return ink == 0 ? 0 : static_cast<double>(found) / static_cast<double>(ink);
}

// Ghostscript (or poppler's pdftoppm) draws the PDF at the PNG's pixels; without either the
// structure alone is checked above.
TEST(VectorPicture, PdfRendersCloseToThePng) {
  // The test skips when running gs --version fails.
  const bool gs = std::system("gs --version > /dev/null 2>&1") == 0;
  if (!gs) GTEST_SKIP() << "no Ghostscript (gs) to render the PDF";
  TempDir dir;
  const BatchRun r =
      testing::run_cli({"plot", "--kind", "ir", testing::fixture("acetylene_ir.out"),
                        testing::fixture("hcn_ts.out"), "--axes", "--xmin", "500", "--xmax", "1000",
                        "--png", dir.file("p.png"), "--pdf", dir.file("p.pdf")});
  ASSERT_EQ(r.code, 0) << r.err;
  // -r96 matches the 96 pixels per inch of a PNG drawn without --dpi. Anti-aliasing is off, so
  // trace colours stay pure enough to pass the near test.
  const std::string command =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r96 "
      "-dTextAlphaBits=1 -dGraphicsAlphaBits=1 -sOutputFile='" +
      dir.file("pdf.png") + "' '" + dir.file("p.pdf") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const QImage png(QString::fromStdString(dir.file("p.png")));
  const QImage drawn(QString::fromStdString(dir.file("pdf.png")));
  ASSERT_FALSE(drawn.isNull());
  // The page size in points rounds, so a rendered side may differ from the PNG by a pixel or two.
  EXPECT_NEAR(drawn.width(), png.width(), 2);
  EXPECT_NEAR(drawn.height(), png.height(), 2);
  // The traces and the legend's samples, both ways round: none missing, none added. Where the
  // bands stand one pixel wide, the order of overlapping colours differs here and there.
  EXPECT_GT(coloured_ink_found(png, drawn), 0.9);
  EXPECT_GT(coloured_ink_found(drawn, png), 0.9);
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// The vector surface draws the traces from the samples and drops their pixel lines; the sticks
// are marks, not samples, and must still be drawn (they once vanished from SVG and PDF).
TEST(VectorPicture, SticksAreDrawnInTheVectorPictures) {
  TempDir dir;
  // Counts blue polylines of exactly two points with equal x, which are vertical strokes in the
  // first spectrum's colour.
  auto blue_vertical_lines = [&](bool sticks) {
    std::vector<std::string> args = {
        "plot",           "--kind", "ir",     testing::fixture("acetylene_ir.out"),
        "--lorentz-fwhm", "20",     "--axes", "--svg",
        dir.file("s.svg")};
    // Without --sticks the count holds whatever vertical blue strokes the trace already has, so
    // the difference between the two runs counts the sticks alone.
    if (sticks) args.push_back("--sticks");
    const BatchRun r = testing::run_cli(args);
    EXPECT_EQ(r.code, 0) << r.err;
    int count = 0;
    for (const SvgLine& line : polylines(testing::read_file(dir.file("s.svg")))) {
      if (line.stroke == "#0000ff" && line.points.size() == 2 &&
          line.points[0].first == line.points[1].first) {
        ++count;
      }
    }
    return count;
  };
  // Acetylene's modes at 551 (twice), 785 (twice), 2091, 3405 and 3517 cm-1: one stick a band.
  EXPECT_GE(blue_vertical_lines(true) - blue_vertical_lines(false), 3);
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// The plot of acetylene and HCN that the layout tests draw, with options.
std::vector<std::string> two_spectra(const std::vector<std::string>& options) {
  // -q keeps notes off standard error; every layout test adds its own options after these.
  std::vector<std::string> args{"plot",
                                "--kind",
                                "ir",
                                testing::fixture("acetylene_ir.out"),
                                testing::fixture("hcn_ts.out"),
                                "--lorentz-fwhm",
                                "20",
                                "--axes",
                                "-q"};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

// Stacked, every point of a trace and of its sticks lies in its own band (the frame's height in
// as many equal bands as traces, spectrum 1 on top) and inside the frame.
TEST(VectorPicture, StackedTracesAndSticksStayInTheirOwnBands) {
  // Each case stacks the traces with sticks and five labels, writes SVG, and maps every trace
  // point to its band.
  TempDir dir;
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> strokes;  // top band first
  };
  const Case cases[] = {
      {"two spectra and the difference", {}, {"#0000ff", "#008000", "#ff0000"}},
      {"the difference left out", {"--no-difference"}, {"#0000ff", "#008000"}},
      {"a measured spectrum lowest, normalised",
       {"--exp", testing::fixture("jcamp_affn.jdx"), "--normalise", "max"},
       {"#0000ff", "#008000", "#ff0000", "#cc6600"}},
      {"zoomed at print size",
       {"--xmin", "700", "--xmax", "2600", "--size", "180x110mm", "--dpi", "300"},
       {"#0000ff", "#008000", "#ff0000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> options{"--stacked", "--sticks", "--labels",
                                     "5",         "--svg",    dir.file("s.svg")};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const BatchRun r = testing::run_cli(two_spectra(options));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string svg = testing::read_file(dir.file("s.svg"));
    const Frame f = frame_of(svg);
    // The frame's height divided equally among the expected strokes. A frame 600 high with three
    // strokes gives bands of 200, so green, at k = 1, must lie from 200 to 400 below the top,
    // within half a pixel.
    const double band = (f.bottom - f.top) / static_cast<double>(c.strokes.size());
    std::vector<int> points(c.strokes.size(), 0);
    int sticks = 0;
    for (const SvgLine& line : polylines(svg)) {
      if (line.stroke == "#000000" || line.stroke == "#a0a0a0" || line.stroke == "#ffffff")
        continue;
      // A legend's sample: one level stroke.
      if (line.points.size() == 2 && line.points[0].second == line.points[1].second) continue;
      // k is the stroke's position in the top-first list. A colour not in the list gives k equal
      // to its size, which the next line refuses.
      const auto k = static_cast<std::size_t>(
          std::find(c.strokes.begin(), c.strokes.end(), line.stroke) - c.strokes.begin());
      ASSERT_LT(k, c.strokes.size()) << "a trace not asked for: " << line.stroke;
      // Level two-point strokes were skipped above, so every remaining two-point line is counted
      // as a stick.
      if (line.points.size() == 2) ++sticks;
      // Sticks are drawn inside the plot area, in its coordinates: the group's matrix places them.
      double m[6] = {1, 0, 0, 1, 0, 0};
      // Stacked traces are drawn in plot-area coordinates, so the group's matrix must be read
      // before points can be compared with the frame.
      ASSERT_EQ(std::sscanf(line.transform.c_str(), "matrix(%lf,%lf,%lf,%lf,%lf,%lf)", &m[0], &m[1],
                            &m[2], &m[3], &m[4], &m[5]),
                6)
          << line.transform;
      for (const auto& [u, v] : line.points) {
        // SVG's matrix(a,b,c,d,e,f) maps (u,v) to (a·u + c·v + e, b·u + d·v + f).
        const double x = m[0] * u + m[2] * v + m[4];
        const double y = m[1] * u + m[3] * v + m[5];
        ++points[k];
        ASSERT_GE(x, f.left - 1e-3) << line.stroke;
        ASSERT_LE(x, f.right + 1e-3) << line.stroke;
        // Half a pixel either way: the pixel grid's rounding of the band's edge.
        ASSERT_GE(y, f.top + static_cast<double>(k) * band - 0.5) << line.stroke;
        ASSERT_LE(y, f.top + static_cast<double>(k + 1) * band + 0.5) << line.stroke;
      }
    }
    // Every band must hold some points, so a trace that was dropped entirely still fails.
    for (std::size_t k = 0; k < c.strokes.size(); ++k) EXPECT_GT(points[k], 0) << c.strokes[k];
    EXPECT_GE(sticks, 3) << "acetylene's and HCN's modes in the range";
  }
}

// Without the difference no red is drawn and the legend names the two spectra only; the picture's
// metadata says how it was laid out, and only when that is not the default.
TEST(VectorPicture, TheDifferenceLeftOutDrawsNoRedAndHasNoLegendEntry) {
  TempDir dir;
  // Counts only exact pure red, the difference trace's colour in the default palette.
  auto red_pixels = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == qRgb(255, 0, 0);
    }
    return count;
  };
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool red;
    const char* about;  // the layout line of the metadata, or none
  };
  // A null about means the default layout, whose metadata must hold no layout line at all.
  const Case cases[] = {
      {"the default", {}, true, nullptr},
      {"left out", {"--no-difference"}, false, "layout: overlaid, difference left out"},
      {"stacked", {"--stacked"}, true, "layout: stacked"},
      {"stacked and left out",
       {"--stacked", "--no-difference", "--labels", "3"},
       false,
       "layout: stacked, difference left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> options{"--png", dir.file("p.png"), "--svg", dir.file("p.svg")};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const BatchRun r = testing::run_cli(two_spectra(options));
    ASSERT_EQ(r.code, 0) << r.err;
    const QImage png(QString::fromStdString(dir.file("p.png")));
    ASSERT_FALSE(png.isNull());
    // The PNG's red pixels and the SVG's red stroke must both follow whether the difference is
    // drawn.
    EXPECT_EQ(red_pixels(png) > 0, c.red);
    const std::string svg = testing::read_file(dir.file("p.svg"));
    EXPECT_EQ(svg.find("stroke=\"#ff0000\"") != std::string::npos, c.red);
    EXPECT_NE(svg.find(">acetylene_ir.out<"), std::string::npos);
    EXPECT_NE(svg.find(">hcn_ts.out<"), std::string::npos);
    // The difference's legend entry uses a Unicode minus sign, not a hyphen, between S1 and S2.
    EXPECT_EQ(svg.find("(S1 \xE2\x88\x92 S2)<") != std::string::npos, c.red) << "its legend entry";
    if (c.about == nullptr) {
      EXPECT_EQ(svg.find("layout:"), std::string::npos);
    } else {
      EXPECT_NE(svg.find(c.about), std::string::npos);
    }
  }
}

// --stacked with --no-difference parses to PictureLayout{true, false}, and a plot without them
// keeps the default PictureLayout{}. Each refused combination is checked twice: as a Usage thrown
// by parse_options, and as the command line's exit 2 with its message.
TEST(LayoutOptions, ParsedAndBadCombinationsRefusedWithTheReason) {
  const Options o = parse_options({"report", "--kind", "ir", "a.out", "b.out", "--stacked",
                                   "--no-difference", "--png", "p.png"});
  EXPECT_EQ(o.layout, (PictureLayout{true, false}));
  EXPECT_EQ(parse_options({"plot", "--kind", "ir", "a.out", "--svg", "p.svg"}).layout,
            PictureLayout{});
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"plot", "--kind", "ir", "a.out", "--no-difference", "--png", "p.png"},
       "--no-difference leaves out the difference of two spectra: give FILE2"},
      {{"report", "--kind", "ir", "a.out", "b.out", "--stacked"},
       "--stacked lays out a picture: give --png, --svg or --pdf"},
      {{"report", "--kind", "ir", "a.out", "b.out", "--no-difference", "-o", "r.txt"},
       "--no-difference lays out a picture: give --png, --svg or --pdf"},
      {{"table", "--kind", "ir", "a.out", "--stacked"}, "unknown option '--stacked'"},
      {{"compare", "--kind", "ir", "--exp", "m.jdx", "a.out", "--no-difference"},
       "unknown option '--no-difference'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // parse_options must throw Usage; returning normally is a failure.
    try {
      parse_options(c.args);
      ADD_FAILURE() << "accepted";
    } catch (const Usage& usage) {
      EXPECT_EQ(std::string(usage.what()), c.message);
    }
    const BatchRun r = testing::run_cli(c.args);
    EXPECT_EQ(r.code, 2);
    // The command line prints the same reason as the thrown Usage, after 'vibspec-cli: '.
    EXPECT_EQ(r.err.rfind(std::string("vibspec-cli: ") + c.message, 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace vibspec
