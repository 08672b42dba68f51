/*
 * Carries out `import man`, from finding the page files to the closing summary. The registered
 * command shares its options with the parser and calls run_import, which lists the files or
 * renders them on several threads. The results, with failed pages still in their places, go to
 * ManLibraryBuilder, and the library it builds is written out. Warnings and progress go to
 * standard error; the list and the summary go to standard output.
 */
#include "import/man_import.h"

#include <unistd.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "import/import_output.h"
#include "import/man_library_builder.h"
#include "import/man_pages.h"
#include "import/man_renderer.h"

namespace hdx {
namespace {

constexpr int kRenderWidth = 78;

struct ManImportOptions {
  ImportOutput out;
  std::string lang;
  std::vector<std::string> sections;
  unsigned jobs = 0;
  bool list = false;
};

std::string path_text(const std::vector<std::filesystem::path>& folders) {
  std::string s;
  for (const auto& f : folders) s += (s.empty() ? "" : ":") + f.string();
  return s;
}

int run_import(const ManImportOptions& opt) {
  if (!opt.list) output_folder(opt.out);  // a missing -o is told before the pages are rendered
  // hardware_concurrency may return 0 when the number is not known, hence the lower bound of one.
  const unsigned jobs = opt.jobs ? opt.jobs : std::max(1u, std::thread::hardware_concurrency());
  ManSearch search{.folders = manual_path(), .lang = opt.lang, .sections = opt.sections};
  ManPageSet set = find_man_pages(search);
  for (const auto& w : set.warnings) std::cerr << "hdxbuild: " << w << "\n";
  if (set.pages.empty())
    throw BuildError("no manual pages found in " + path_text(search.folders) +
                     (opt.lang.empty() ? "" : " for the language " + opt.lang));
  if (opt.list) {
    for (const auto& p : set.pages) std::cout << p.path.string() << "\n";
    return 0;
  }

  // Render every page on all cores; each result goes to its own slot.
  std::vector<ManPage> pages(set.pages.size());
  // Runs parallel to `pages` and `set.pages`: the same index means the same page in all three.
  std::vector<std::string> errors(set.pages.size());
  // `next` hands out work and `done` counts finished pages; they differ while pages are still
  // being rendered.
  std::atomic<std::size_t> next{0}, done{0};
  const bool progress = ::isatty(2) != 0;  // a run of minutes says how far it is, on a terminal
  std::mutex progress_lock;
  auto work = [&] {
    // The atomic increment gives each index to one thread, so the slots of `pages` and `errors`
    // need no lock.
    for (std::size_t i = next++; i < pages.size(); i = next++) {
      pages[i].file = set.pages[i];
      RenderResult r = render_man_page(set.pages[i].path.string(), kRenderWidth);
      pages[i].rendering = std::move(r.page);
      errors[i] = std::move(r.error);
      // Each thread gets its own value from ++done, so a step is reported once: 2500 pages give
      // reports at 1000, 2000 and 2500.
      if (const std::size_t n = ++done; progress && (n % 1000 == 0 || n == pages.size())) {
        std::lock_guard hold(progress_lock);
        std::cerr << "\rhdxbuild: rendered " << n << " of " << pages.size() << " pages" << (n == pages.size() ? "\n" : "")
                  << std::flush;
      }
    }
  };
  {
    // The calling thread works too, so jobs - 1 threads are started. The end of this block joins
    // them, and the results may be read only after that.
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < jobs; ++t) pool.emplace_back(work);
    work();
  }
  std::size_t rendered = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].rendering)
      ++rendered;
    else
      std::cerr << "hdxbuild: " << set.pages[i].path.string() << ": skipped: " << errors[i] << "\n";
  }
  // errors[0] exists, because an empty page set has already thrown.
  if (rendered == 0) throw BuildError("not one page could be rendered (" + errors[0] + "); nothing written");

  // Pages that failed are passed along as well, since the aliases refer to pages by index and
  // removing entries would shift them.
  ManLibraryBuilder builder(std::move(pages), std::move(set.aliases));
  // build fills the warnings and counts read below, so it has to run first.
  const Library lib = builder.build(jobs);
  for (const auto& w : builder.warnings()) std::cerr << "hdxbuild: " << w << "\n";
  const auto folder = write_imported_library(lib, opt.out);

  const ManImportCounts& c = builder.counts();
  std::cout << "hdxbuild: wrote the library " << opt.out.name << " to " << folder.string() << "\n"
            << "hdxbuild: " << c.pages << " pages, " << c.names << " names, " << c.links << " links, "
            << c.skipped + set.warnings.size() << " skipped, " << c.mapped << " characters mapped to code page 437";
  if (c.unmapped) std::cout << " (" << c.unmapped << " without a form, shown as ?)";
  std::cout << "\n";
  if (c.shortened) std::cout << "hdxbuild: " << c.shortened << " document names shortened to 63 characters\n";
  return 0;
}

}  // namespace

void add_import_man(CLI::App& import_cmd, std::vector<std::pair<CLI::App*, std::function<int()>>>& commands) {
  auto opt = std::make_shared<ManImportOptions>();
  auto* cmd = import_cmd.add_subcommand(
      "man", "Every installed manual page (the folders of `manpath` or $MANPATH), rendered by man at 78 columns");
  add_output_options(*cmd, opt->out, "man");
  cmd->add_option("--lang", opt->lang, "Pages of this language (its folder under each manual folder: de, fr, pt_BR)");
  cmd->add_option("--sections", opt->sections, "Only these sections, separated by commas: 1,8")->delimiter(',');
  cmd->add_option("-j,--jobs", opt->jobs, "Pages rendered at once (default: one per core)");
  cmd->add_flag("--list", opt->list, "Print the page files that would be rendered, one a line, and stop");
  // The lambda holds a share of the options, which keeps them alive after this function returns;
  // the parser fills that same object before the command runs.
  commands.emplace_back(cmd, [opt] { return run_import(*opt); });
}

}  // namespace hdx
