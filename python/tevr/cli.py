"""tevr-sweep's command line: its options made into a tevr.sweep call."""

from __future__ import annotations

import argparse
import sys
from typing import Any, Sequence

from . import _tevr
from .curves import Curves, RandomCurves
from .points import Grid, RandomPoints
from .sweep import DEFAULT_TASK_SECONDS, FORMATS, sweep


def main(argv: Sequence[str] | None = None) -> int:
    """The command line: tevr-sweep (see --help)."""

    parser = argparse.ArgumentParser(
        prog="tevr-sweep",
        description="Render every input through TEV-R v1.1 at every point of a grid of settings, "
        "on a Dask cluster, into a data-set folder with a manifest (manifest.jsonl).",
        epilog="Examples:\n"
        "  tevr-sweep di/*.wav -o dataset --grid gain=2,5,8 --grid mode=Thick,Open\n"
        "  tevr-sweep di/*.wav -o dataset --random 200 --seed 7 --range gain=0:10 --range mode=Thick,Open\n"
        "  tevr-sweep di/*.wav -o dataset --grid gain=1,9 --scheduler tcp://head:8786\n"
        "  tevr-sweep di/*.wav -o dataset --grid mode=Thick,Open --automation swell.csv\n"
        "  tevr-sweep di/*.wav -o dataset --grid mode=Thick,Open --random-curves 5 --curve gain=walk:2:9 "
        "--curve bright=steps:0,1\n"
        "Run it again to resume: outputs that match the manifest are kept.",
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    parser.add_argument("inputs", nargs="+", metavar="IN", help="input audio files, any format tevr-render reads")
    parser.add_argument("-o", "--output", required=True, metavar="FOLDER", help="the data-set folder")
    parser.add_argument("--grid", action="append", default=[], metavar="ID=V1,V2,...", help="a grid axis")
    parser.add_argument("--random", type=int, metavar="N", help="N random points instead of a grid")
    parser.add_argument("--range", action="append", default=[], metavar="ID=LOW:HIGH|ID=V1,V2,...")
    parser.add_argument("--seed", type=int, default=0, help="the seed of --random (default 0)")
    parser.add_argument("--preset", help="a factory preset every point starts from")
    parser.add_argument("--format", choices=FORMATS, default="int24", help="output samples (default int24)")
    parser.add_argument("--scheduler", metavar="ADDRESS", help="a running Dask scheduler, e.g. tcp://host:8786")
    parser.add_argument("--workers", type=int, help="local worker processes (default: one per core; 0: no Dask)")
    parser.add_argument(
        "--task-seconds", type=float, default=DEFAULT_TASK_SECONDS, help="audio seconds per task (default %(default)g)"
    )
    parser.add_argument(
        "--automation",
        action="append",
        default=[],
        metavar="FILE",
        help="a curve set: a tevr-render --automation file (seconds,parameter,value rows), named by its stem",
    )
    parser.add_argument("--random-curves", type=int, metavar="N", help="N seeded sets of random curves (see --curve)")
    parser.add_argument(
        "--curve",
        action="append",
        default=[],
        metavar="ID=walk:LOW:HIGH|ID=steps:LOW:HIGH|ID=steps:V1,V2,...",
        help="a random curve of --random-curves: a smooth random walk or held steps",
    )
    parser.add_argument("--curve-seed", type=int, default=0, help="the seed of --random-curves (default 0)")
    parser.add_argument(
        "--trace",
        action="store_true",
        help="write each output's parameter trace beside it (NAME.trace.npy: the varied parameters' values per frame)",
    )
    parser.add_argument("--no-progress", action="store_true", help="no progress bar")
    parser.add_argument("--version", action="version", version=f"%(prog)s ({_tevr.product}) {_tevr.__version__}")
    arguments = parser.parse_args(argv)

    def values(text: str) -> list[Any]:
        items = []
        for word in text.split(","):
            word = word.strip()
            try:
                items.append(float(word))
            except ValueError:
                items.append(word)
        return items

    def split(option: str, text: str) -> tuple[str, str]:
        if "=" not in text:
            parser.error(f"{option} {text}: expected ID=VALUES")
        parameter_id, _, rest = text.partition("=")
        return parameter_id.strip(), rest

    try:
        if arguments.random is not None:
            if arguments.grid:
                parser.error("--grid and --random: give one of them")
            ranges = {}
            for text in arguments.range:
                parameter_id, rest = split("--range", text)
                if ":" in rest:
                    low, _, high = rest.partition(":")
                    try:
                        ranges[parameter_id] = (float(low), float(high))
                    except ValueError:
                        parser.error(f"--range {text}: expected LOW:HIGH numbers")
                else:
                    ranges[parameter_id] = values(rest)
            sampler: Any = RandomPoints(arguments.random, ranges, seed=arguments.seed)
        else:
            if not arguments.grid:
                parser.error("give the grid (--grid ID=V1,V2 ...) or --random N with --range")
            axes = {}
            for text in arguments.grid:
                parameter_id, rest = split("--grid", text)
                axes[parameter_id] = values(rest)
            sampler = Grid(axes)
        curve_sets: list[Any] = [Curves.from_csv(path) for path in arguments.automation]
        if arguments.random_curves is not None:
            recipes: dict[str, tuple[Any, ...]] = {}
            for text in arguments.curve:
                parameter_id, rest = split("--curve", text)
                kind, _, recipe = rest.partition(":")
                if kind == "steps" and ":" not in recipe:
                    recipes[parameter_id] = ("steps", values(recipe))
                    continue
                low, _, high = recipe.partition(":")
                try:
                    recipes[parameter_id] = (kind, float(low), float(high))
                except ValueError:
                    parser.error(f"--curve {text}: expected ID=walk:LOW:HIGH, ID=steps:LOW:HIGH or ID=steps:V1,V2,...")
            if not recipes:
                parser.error("--random-curves: give the curves with --curve")
            curve_sets.append(RandomCurves(arguments.random_curves, recipes, seed=arguments.curve_seed))
        elif arguments.curve:
            parser.error("--curve: give --random-curves N too")
        result = sweep(
            arguments.inputs,
            sampler,
            arguments.output,
            scheduler=arguments.scheduler,
            workers=arguments.workers,
            preset=arguments.preset,
            format=arguments.format,
            task_seconds=arguments.task_seconds,
            progress=False if arguments.no_progress else None,
            automation=curve_sets or None,
            trace=arguments.trace,
        )
    except (ValueError, TypeError, OSError) as error:
        print(f"tevr-sweep: {error}", file=sys.stderr)
        return 1

    print(
        f"{len(result.records)} pairs in {result.tasks} tasks: {result.rendered} rendered, {result.kept} kept, "
        f"{result.failed} failed; manifest {result.manifest} ({result.seconds:.1f} s)"
    )
    for record in result.records:
        if record["status"] != "ok":
            print(f"tevr-sweep: {record['reason']}", file=sys.stderr)
    return 1 if result.failed else 0
