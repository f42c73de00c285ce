#include "core/spectrum/raman_intensity.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/read/freq_reader.h"
#include "core/read/num_text.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

// Values worked out with 40-digit arithmetic from the same constants (h = 6.626068e-34 J s,
// c = 2.99792458e10 cm/s, k = 1.3806503e-23 J/K, C = 1e-13) and the doubles of the inputs.
TEST(RamanIntensity, MatchesHandComputedValuesAndGivesNoBandOutsideTheStokesRange) {
  struct Case {
    double nm, kelvin, nu, activity, expected;
  };
  const double nu0_500 = 20000;  // 1e7 / 500 nm
  const Case cases[] = {
      {532, 298.15, 1000, 1, 10.113094121671637739},
      {785, 77, 3000, 12.5, 3.7481769907761561502},
      // A low mode: 1 - exp(-x) with x = 0.34, where the Boltzmann factor matters.
      {1064, 298.15, 50, 2, 142.50826666925126919},
      // Just below the laser line: (nu0 - nu)^4 = 1/16.
      {500, 298.15, 19999.5, 3, 9.375234380859521488e-19},
      // No band: imaginary and zero modes, and modes at or above the laser's wavenumber.
      {532, 298.15, -150, 4, 0},
      {532, 298.15, 0, 4, 0},
      {532, 298.15, -0.0, 4, 0},
      {500, 298.15, nu0_500, 4, 0},
      {500, 298.15, 25000, 4, 0},
      // A zero activity stays 0.
      {532, 298.15, 1000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.nm << " nm, " << c.kelvin << " K, " << c.nu << " cm-1");
    const double got =
        static_cast<double>(raman_intensity(RamanLaser{c.nm, c.kelvin}, c.nu, c.activity));
    if (c.expected == 0) {
      EXPECT_EQ(got, 0);
    } else {
      EXPECT_NEAR(got / c.expected, 1, 1e-15);
    }
  }
  // A mode a hair above 0 cm-1 gives a huge intensity that still has an extended number, for the
  // caller to refuse.
  const long double huge = raman_intensity(RamanLaser{}, 1e-200, 1);
  EXPECT_TRUE(std::isfinite(huge));
  EXPECT_GT(huge, static_cast<long double>(std::numeric_limits<double>::max()));
}

TEST(RamanIntensity, RefusesLasersAndTemperaturesOutsideTheirRanges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double nm, kelvin;
    const char* problem;
  };
  const Case cases[] = {
      {532, 298.15, ""},
      {100, 0.001, ""},
      {2000, 10000, ""},
      {99.9, 298.15, "the laser wavelength is 100 to 2000 nm, not 99.9"},
      {2000.5, 298.15, "the laser wavelength is 100 to 2000 nm, not 2000.5"},
      {nan, 298.15, "the laser wavelength is 100 to 2000 nm, not NAN"},
      {-532, 298.15, "the laser wavelength is 100 to 2000 nm, not -532"},
      {532, 0, "the temperature is above 0 and at most 10000 K, not 0"},
      {532, -5, "the temperature is above 0 and at most 10000 K, not -5"},
      {532, 10000.5, "the temperature is above 0 and at most 10000 K, not 10000.5"},
      {532, inf, "the temperature is above 0 and at most 10000 K, not INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    const std::string problem = raman_laser_problem(RamanLaser{c.nm, c.kelvin});
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
  EXPECT_EQ(raman_intensity_title(RamanLaser{785, 77}),
            "Raman intensity (broadened, scaled; 785 nm, 77 K)");
  EXPECT_EQ(raman_laser_text(RamanLaser{}), "532 nm, 298.15 K");
}

// GaussSum (Debian's gausssum package) converts activities with the same formula and constants.
// It forms the Boltzmann exponent with c in m/s while the wavenumbers are in cm-1, which makes
// its exponent 100 times too small (its intensities of the dvb modes at 298.15 K are 6 to 82
// times ours); it is called with T / 100 so that its exponent is the physical one.
TEST(RamanIntensity, AgreesWithGaussSumOnTheDivinylbenzeneActivities) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  const std::string python = "/usr/bin/python3";
  if (!std::filesystem::exists(python)) GTEST_SKIP() << "no " << python << " to run GaussSum";
  testing::TempDir dir;
  const std::string script = dir.write("peer.py",
                                       "import sys\n"
                                       "try:\n"
                                       "    from gausssum.vibfreq import activity_to_intensity\n"
                                       "except ImportError:\n"
                                       "    sys.exit(3)\n"
                                       "for line in open(sys.argv[1]):\n"
                                       "    nu, s = map(float, line.split())\n"
                                       "    print(repr(activity_to_intensity(s, nu, 532.0, "
                                       "298.15 / 100)))\n");
  const FrequencyTable table =
      read_frequency_output(testing::real_outputs() + "/dvb_raman.g16.out", kRaman);
  const TextGrid& grid = table.grid;
  ASSERT_GT(grid.row_count(), 40);
  std::string modes;
  std::vector<double> nu, activity;
  for (int r = 1; r < grid.row_count(); ++r) {
    nu.push_back(text_to_number(grid.cell(1, r), '.'));
    activity.push_back(text_to_number(grid.cell(5, r), '.'));
    modes.append(grid.cell(1, r)).append(" ").append(grid.cell(5, r)).append("\n");
  }
  const std::string input = dir.write("modes.txt", modes);
  const std::string output = dir.file("intensities.txt");
  // Debian's own Python, which the package is for (another python3 may come first on PATH).
  const int status =
      std::system((python + " " + script + " " + input + " > " + output + " 2>/dev/null").c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
    GTEST_SKIP() << "GaussSum is not installed (Debian package gausssum)";
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "GaussSum failed: " << status;
  std::istringstream peer(testing::read_file(output));
  int compared = 0;
  for (std::size_t i = 0; i < nu.size(); ++i) {
    double theirs = 0;
    ASSERT_TRUE(peer >> theirs) << "GaussSum gave " << i << " values for " << nu.size();
    SCOPED_TRACE(::testing::Message() << "mode " << i + 1 << ", " << nu[i] << " cm-1");
    const double ours =
        static_cast<double>(raman_intensity(RamanLaser{532, 298.15}, nu[i], activity[i]));
    if (theirs == 0) {
      EXPECT_EQ(ours, 0);
      continue;
    }
    EXPECT_LE(std::fabs(ours - theirs) / std::fabs(theirs), 1e-6) << ours << " vs " << theirs;
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

}  // namespace
}  // namespace vibspec
