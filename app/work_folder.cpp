/*
 * Gives an installed program a current directory of the user's own, filled from the sample data.
 * enter_installed_work_folder drives it: it stays put if Zelvik.ini is already here or no samples
 * are found, otherwise it has make_work_folder fill the user's folder and then changes into it.
 * The presence of Zelvik.ini is the test for a usable folder throughout. Failures are printed to
 * stderr and the program carries on where it was.
 */
#include "app/work_folder.h"

#include "platform/loadable_module.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFile = "Zelvik.ini";

// A sample file copied where the user has none; installed files may be read-only, but the
// user's copies are theirs to change.
bool copy_sample(const fs::path& from, const fs::path& to, std::error_code& ec) {
    // symlink_status does not follow links, so even a dangling link of the user's counts as
    // present and is left alone.
    if (fs::exists(fs::symlink_status(to, ec))) return true;
    if (!fs::copy_file(from, to, ec)) return false;
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    // A failed permission change does not count as a failed copy, so its error is dropped.
    ec.clear();
    return true;
}

}  // namespace

std::string installed_sample_folder() {
    const std::string program = program_folder();
    if (program.empty()) return {};
    std::error_code ec;
    // With the program in /usr/bin this gives /usr/share/zelvik/data.
    const fs::path samples = fs::path(program).parent_path() / "share" / "zelvik" / "data";
    return fs::is_regular_file(samples / kSettingsFile, ec) ? samples.lexically_normal().string() : std::string();
}

std::string user_work_folder() { return join_path(user_base_folder("XDG_DATA_HOME", ".local/share"), "zelvik"); }

bool make_work_folder(const std::string& samples, const std::string& work, std::string* error) {
    std::error_code ec;
    const fs::path to(work);
    // A run that failed partway left no settings file, so the next start gets past this test and
    // copies just what is lacking.
    if (fs::exists(to / kSettingsFile, ec)) return true;
    auto fail = [&](const fs::path& where) {
        if (error) *error = where.string() + ": " + ec.message();
        return false;
    };
    fs::create_directories(to, ec);
    if (ec) return fail(to);
    const fs::path from(samples);
    fs::recursive_directory_iterator it(from, ec), end;
    if (ec) return fail(from);
    for (; it != end; it.increment(ec)) {
        if (ec) return fail(from);
        // The path below the samples is kept: a/b.txt there becomes a/b.txt under the work folder.
        const fs::path target = to / it->path().lexically_relative(from);
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
            if (ec) return fail(target);
        } else if (it->is_regular_file(ec) && target != to / kSettingsFile && !copy_sample(it->path(), target, ec)) {
            return fail(target);
        }
    }
    // The settings file last: it marks a work directory that is whole.
    return copy_sample(from / kSettingsFile, to / kSettingsFile, ec) ? true : fail(to / kSettingsFile);
}

void enter_installed_work_folder() {
    std::error_code ec;
    if (fs::exists(fs::current_path(ec) / kSettingsFile, ec)) return;
    const std::string samples = installed_sample_folder();
    if (samples.empty()) return;
    const std::string work = user_work_folder();
    std::string why;
    if (!make_work_folder(samples, work, &why)) {
        std::fprintf(stderr, "zelvik: cannot make the work directory %s (%s)\n", work.c_str(), why.c_str());
        return;
    }
    fs::current_path(work, ec);
    if (ec) std::fprintf(stderr, "zelvik: cannot enter the work directory %s (%s)\n", work.c_str(), ec.message().c_str());
}
