import { mergeClassNames } from "../../app/mergeClassNames";

/** The run's progress across the top of a node's body. */
export function ProgressBar({ progress, fillClass }: { progress: number; fillClass: string }) {
  const share = Math.min(1, Math.max(0, Number.isFinite(progress) ? progress : 0));
  return (
    <div
      data-testid="run-progress"
      className="pointer-events-none absolute inset-x-0 top-0 z-20 h-1 bg-white/5"
    >
      <div
        className={mergeClassNames("h-full transition-[width] duration-300", fillClass)}
        style={{ width: `${share * 100}%` }}
      />
    </div>
  );
}
