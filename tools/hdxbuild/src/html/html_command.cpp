/*
 * Adds the html subcommand and carries it out. add_html_command ties the options to one HtmlArgs
 * and stores a callback; when that is called, run turns the arguments into SiteOptions, has
 * write_site do the work and reports the result. Warnings and unresolved links go to stderr, the
 * page and link totals to stdout.
 */
#include "html/html_command.h"

#include <iostream>
#include <memory>

#include "html/site_writer.h"

namespace hdx::html {
namespace {

struct HtmlArgs {
  std::string config;
  std::string out;
  std::string colours;
  std::string lang = "en";
  bool force = false;
};

int run(const HtmlArgs& args) {
  SiteOptions options;
  options.lang = args.lang;
  // An empty string means no --colors was given, so options keeps its own colours. A file that is
  // too short throws BuildError out of run before write_site starts.
  if (!args.colours.empty()) options.colours = SiteColours::from_file(args.colours);
  const WrittenSite site = write_site(args.config, args.out, options, args.force);
  for (const auto& w : site.warnings) std::cerr << "hdxbuild: " << w << "\n";
  for (const auto& u : site.report.unresolved) std::cerr << "hdxbuild: unresolved: " << u << "\n";
  std::cout << "hdxbuild: wrote " << site.report.pages << " pages with " << site.report.links << " links to "
            << args.out;
  if (const std::size_t n = site.report.unresolved.size(); n > 0)
    std::cout << "; " << n << (n == 1 ? " link leads" : " links lead") << " nowhere";
  std::cout << "\n";
  // Unresolved links are reported but do not make the command fail.
  return 0;
}

}  // namespace

void add_html_command(CLI::App& app, std::vector<std::pair<CLI::App*, std::function<int()>>>& commands) {
  // The options write into these fields during parsing, after this function has returned. The
  // callback's copy of the pointer keeps them alive, so commands must last until the parse is
  // done.
  auto args = std::make_shared<HtmlArgs>();
  auto* cmd = app.add_subcommand("html", "Write a library (configuration and volumes) as a static web site");
  cmd->add_option("config", args->config, "The library's configuration file (for example lumo.cfg)")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->add_option("-o,--output", args->out, "Folder for the site (created if missing; must be empty)")->required();
  cmd->add_option("--colors", args->colours,
                  "A colour file (18 bytes, as the reader saves it); default: the reader's colours")
      ->check(CLI::ExistingFile);
  cmd->add_option("--lang", args->lang, "The language of the pages, for their lang attribute")->capture_default_str();
  cmd->add_flag("-f,--force", args->force, "Write into a folder that is not empty");
  commands.emplace_back(cmd, [args] { return run(*args); });
}

}  // namespace hdx::html
