# Reads "condition round program key value" lines and prints, for each condition, one
# table of the medians over the rounds, each beside Quorvel's median from the same rounds.
function median(cond, prog, key,    n, i, j, t, v) {
    n = count[cond, prog, key]
    if (n == 0) return ""
    for (i = 1; i <= n; i++) v[i] = value[cond, prog, key, i]
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
function total(cond, prog, key,    i, s) {
    s = 0
    for (i = 1; i <= count[cond, prog, key]; i++) s += value[cond, prog, key, i]
    return s
}
function fmt(v, f) { return v == "" ? "n/a" : sprintf(f, v) }
function ratio(a, b) { return (a == "" || b == "" || b + 0 == 0) ? "–" : sprintf("%.2fx", a / b) }
function rounds_note(cond, prog, key,    n) {
    n = count[cond, prog, key]
    return n == rounds ? "" : sprintf(" (%d of %d rounds)", n, rounds)
}
function move_cell(cond, prog,    moves, missed, s) {
    if (median(cond, prog, "moves") == "") return "n/a"
    if (median(cond, prog, "moves") == 0) return "– (one shot: it never looks again)"
    s = fmt(median(cond, prog, "move_p50_ms"), "%.1f") " / " fmt(median(cond, prog, "move_p99_ms"), "%.1f")
    missed = total(cond, prog, "move_missed")
    moves = total(cond, prog, "moves")
    if (missed > 0) s = s sprintf(" (%d of %d moves not shown in 2 s)", missed, moves)
    return s rounds_note(cond, prog, "move_p50_ms")
}
function change_cell(cond, prog) {
    if (median(cond, prog, "changes") == "") return "n/a"
    if (count[cond, prog, "change_p50_ms"] > 0)
        return fmt(median(cond, prog, "change_p50_ms"), "%.1f") " / " \
               fmt(median(cond, prog, "change_p99_ms"), "%.1f") rounds_note(cond, prog, "change_p50_ms")
    if (prog == "quorvel") return "never, by design: it reads the screen only when the lens moves or the window changes size"
    return "never within 2 s"
}
function exact_cell(cond, prog,    a, e, size) {
    a = median(cond, prog, "exact_pct")
    if (a == "") return "n/a"
    size = sprintf("%dx%d", median(cond, prog, "view_w"), median(cond, prog, "view_h"))
    e = median(cond, prog, "exact_edges_pct")
    if (e == "") return sprintf("not judged: no jump of the pattern in its %s view (%.2f %% of it exact)", size, a)
    return sprintf("%s: %.2f %% exact at the pattern's jumps, %.2f %% of the %s view", e >= 99 ? "yes" : "no", e, a, size)
}
{
    key = $1 SUBSEP $3 SUBSEP $4
    count[key]++
    value[key, count[key]] = $5
    seen[$1] = 1
    ran[$1, $3] = 1
}
END {
    label["quorvel"] = "Quorvel (lens dragged)"
    label["kmag"] = "kmag (its default 2x, following the pointer)"
    label["kmag-window"] = "kmag, selection window mode (its 2x; the selection dragged inside its view)"
    label["vmg"] = "vmg (its default 2x: a glass drawn around the pointer)"
    label["xzoom"] = "xzoom -mag 2 -source 128x128+1500+900 (source dragged with the first button held)"
    label["magnus"] = "magnus (its default 2x, following the pointer)"
    label["xmag"] = "xmag -mag 2 -source 64x64+1264+752 (one shot)"
    n = split("quorvel kmag kmag-window vmg xzoom magnus xmag", order, " ")
    heading["quiet"] = "## Quiet machine"
    heading["load"] = "## Every core kept busy (one busy process per core, started and ended by the bench)"
    split("quiet load", conds, " ")
    for (c = 1; c <= 2; c++) {
        cond = conds[c]
        if (!(cond in seen)) continue
        print heading[cond]
        print ""
        print "| program | move → magnified pixels, p50 / p99 ms | p50 ÷ Quorvel's | screen change under a still source → pixels, p50 / p99 ms | CPU at rest, program / X server, % of a core | exec → first magnified frame, ms | ÷ Quorvel's | peak RSS, MiB | ÷ Quorvel's | exact nearest-neighbour 2x |"
        print "| --- | ---: | ---: | --- | ---: | ---: | ---: | ---: | ---: | --- |"
        qm = median(cond, "quorvel", "move_p50_ms")
        qs = median(cond, "quorvel", "start_ms")
        qr = median(cond, "quorvel", "rss_mib")
        for (k = 1; k <= n; k++) {
            p = order[k]
            if (!((cond, p) in ran)) continue
            m = median(cond, p, "move_p50_ms")
            s = median(cond, p, "start_ms")
            r = median(cond, p, "rss_mib")
            printf "| %s | %s | %s | %s | %s / %s | %s | %s | %s | %s | %s |\n", label[p],
                move_cell(cond, p), p == "quorvel" ? "1.00x" : ratio(m, qm), change_cell(cond, p),
                fmt(median(cond, p, "idle_cpu_pct"), "%.3f"), fmt(median(cond, p, "idle_xserver_pct"), "%.3f"),
                fmt(s, "%.0f") rounds_note(cond, p, "start_ms"), ratio(s, qs), fmt(r, "%.1f"), ratio(r, qr),
                exact_cell(cond, p)
        }
        print ""
    }
}
