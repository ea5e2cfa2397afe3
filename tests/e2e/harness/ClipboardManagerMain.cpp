// A small clipboard manager for the end-to-end tests, keeping the CLIPBOARD_MANAGER
// convention the way desktop managers do:
//  - it owns CLIPBOARD_MANAGER;
//  - whenever another client takes CLIPBOARD it copies that client's images;
//  - the moment CLIPBOARD is left without an owner it takes it back with its copy;
//  - it answers SAVE_TARGETS: it copies the clipboard, takes it, then tells the
//    client that asked, which may then exit.
// Each change of CLIPBOARD's owner is reported on stdout, one line each: "owner none",
// "owner manager" or "owner other", so a test can see whether it was ever unowned.
//
//   e2e_clipboard_manager [--hold FILE] [--never-save]
//     --hold FILE    start out holding FILE as image/png
//     --never-save   leave SAVE_TARGETS unanswered, as some desktop managers do

#include "harness/Xcb.h"

#include <xcb/xfixes.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace quorvel::e2e;

struct Atoms {
    explicit Atoms(xcb_connection_t* c)
        : clipboard(internAtom(c, "CLIPBOARD")), manager(internAtom(c, "CLIPBOARD_MANAGER")),
          saveTargets(internAtom(c, "SAVE_TARGETS")), targets(internAtom(c, "TARGETS")),
          incr(internAtom(c, "INCR")),
          transfer(internAtom(c, "QUORVEL_MANAGER_TRANSFER")), kept{internAtom(c, "image/png"),
                                                                    internAtom(c, "image/bmp")} {}
    xcb_atom_t clipboard, manager, saveTargets, targets, incr, transfer;
    std::vector<xcb_atom_t> kept; // the targets the manager copies
};

void report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

struct Options {
    std::optional<std::string> held;
    bool neverSave = false;
};

class Manager {
public:
    Manager(xcb_connection_t* c, const Options& options)
        : c_(c), atoms_(c), neverSave_(options.neverSave) {
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, rootOf(c_), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
        if (!fixes || !fixes->present) throw std::runtime_error("no XFIXES extension");
        fixesEvent_ = fixes->first_event;
        Reply<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version_reply(
            c_, xcb_xfixes_query_version(c_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        xcb_xfixes_select_selection_input(
            c_, window_, atoms_.clipboard,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        if (options.held) {
            kept_[atoms_.kept[0]] = *options.held;
            takeClipboard();
        }
        // Taken last: a test waits for this owner before it goes on.
        xcb_set_selection_owner(c_, window_, atoms_.manager, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }

    void run() {
        while (Reply<xcb_generic_event_t> event{xcb_wait_for_event(c_)}) {
            const auto type = std::uint8_t(event->response_type & 0x7F);
            if (type == fixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY)
                ownerChanged(reinterpret_cast<xcb_xfixes_selection_notify_event_t&>(*event));
            else if (type == XCB_SELECTION_REQUEST)
                requested(reinterpret_cast<xcb_selection_request_event_t&>(*event));
            else if (type == XCB_SELECTION_NOTIFY)
                converted(reinterpret_cast<xcb_selection_notify_event_t&>(*event));
            xcb_flush(c_);
        }
    }

private:
    void takeClipboard() {
        xcb_set_selection_owner(c_, window_, atoms_.clipboard, XCB_CURRENT_TIME);
    }

    void ownerChanged(const xcb_xfixes_selection_notify_event_t& e) {
        if (e.owner == window_) {
            report("owner manager");
        } else if (e.owner == XCB_NONE) {
            report("owner none");
            if (!kept_.empty()) takeClipboard();
        } else {
            report("owner other");
            copyClipboard(std::nullopt);
        }
    }

    // A copy in steps: TARGETS first, then each kept target the owner offers. A new
    // owner starts it afresh, so an owner that never answers holds nothing up.
    void copyClipboard(std::optional<xcb_selection_request_event_t> save) {
        copying_ = true;
        if (save) save_ = save;
        copied_.clear();
        pending_.clear();
        convert(atoms_.targets);
    }

    void convert(xcb_atom_t target) {
        xcb_convert_selection(c_, window_, atoms_.clipboard, target, atoms_.transfer,
                              XCB_CURRENT_TIME);
    }

    void converted(const xcb_selection_notify_event_t& e) {
        if (!copying_ || e.selection != atoms_.clipboard) return;
        if (e.property != XCB_NONE) {
            const std::string bytes = takeProperty();
            if (e.target == atoms_.targets)
                offered(bytes);
            else if (!bytes.empty())
                copied_[e.target] = bytes;
        }
        if (!pending_.empty()) {
            const xcb_atom_t next = pending_.back();
            pending_.pop_back();
            convert(next);
            return;
        }
        copying_ = false;
        if (!copied_.empty()) kept_ = copied_;
        if (save_) saved(*std::exchange(save_, std::nullopt));
    }

    void offered(const std::string& bytes) {
        std::vector<xcb_atom_t> offered(bytes.size() / sizeof(xcb_atom_t));
        std::memcpy(offered.data(), bytes.data(), offered.size() * sizeof(xcb_atom_t));
        for (xcb_atom_t kept : atoms_.kept)
            for (xcb_atom_t a : offered)
                if (a == kept) pending_.push_back(kept);
    }

    std::string takeProperty() {
        Reply<xcb_get_property_reply_t> p(
            xcb_get_property_reply(c_,
                                   xcb_get_property(c_, 1, window_, atoms_.transfer,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                                   nullptr));
        if (!p || p->type == atoms_.incr) return {}; // large transfers are not needed here
        const auto* data = static_cast<const char*>(xcb_get_property_value(p.get()));
        return {data, data + xcb_get_property_value_length(p.get())};
    }

    // The clipboard is copied: take it, and let the client that asked go.
    void saved(const xcb_selection_request_event_t& request) {
        if (!kept_.empty()) takeClipboard();
        notify(request, request.property);
    }

    void requested(const xcb_selection_request_event_t& r) {
        if (r.selection == atoms_.manager && r.target == atoms_.saveTargets) {
            if (!neverSave_) copyClipboard(r);
            return;
        }
        xcb_atom_t answered = XCB_NONE;
        const xcb_atom_t property = r.property == XCB_NONE ? r.target : r.property;
        if (r.selection == atoms_.clipboard && r.target == atoms_.targets) {
            std::vector<xcb_atom_t> list{atoms_.targets};
            for (const auto& entry : kept_)
                list.push_back(entry.first);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32,
                                std::uint32_t(list.size()), list.data());
            answered = property;
        } else if (r.selection == atoms_.clipboard && kept_.count(r.target)) {
            const std::string& bytes = kept_[r.target];
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, r.target, 8,
                                std::uint32_t(bytes.size()), bytes.data());
            answered = property;
        }
        notify(r, answered);
    }

    void notify(const xcb_selection_request_event_t& r, xcb_atom_t property) {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r.time;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.property = property;
        xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&n));
    }

    xcb_connection_t* c_;
    Atoms atoms_;
    bool neverSave_;
    xcb_window_t window_ = 0;
    std::uint8_t fixesEvent_ = 0;
    std::map<xcb_atom_t, std::string> kept_;   // what the manager pastes
    std::map<xcb_atom_t, std::string> copied_; // the copy under way
    std::vector<xcb_atom_t> pending_;
    bool copying_ = false;
    std::optional<xcb_selection_request_event_t> save_;
};

Options optionsFrom(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--never-save") {
            options.neverSave = true;
        } else if (arg == "--hold" && i + 1 < argc) {
            std::ifstream in(argv[++i], std::ios::binary);
            if (!in) throw std::runtime_error(std::string("cannot read ") + argv[i]);
            options.held = std::string(std::istreambuf_iterator<char>(in), {});
        } else {
            throw std::runtime_error("usage: e2e_clipboard_manager [--hold FILE] [--never-save]");
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Connection c = connectTo(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        Manager manager(c.get(), optionsFrom(argc, argv));
        manager.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_clipboard_manager: %s\n", e.what());
        return 1;
    }
    return 0;
}
