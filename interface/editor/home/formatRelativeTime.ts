const MINUTE = 60_000;
const HOUR = 3_600_000;
const DAY = 86_400_000;
const WEEK = 604_800_000;
const THIRTY_DAYS = 2_592_000_000;

const shortDate = new Intl.DateTimeFormat("en-US", {
  month: "short",
  day: "numeric",
});

/** The age of `time` (ms since the epoch) as a short text; future times read "Just now". */
export function formatRelativeTime(time: number): string {
  const age = Date.now() - time;
  // A damaged stored record must not take the whole page down (formatting an
  // invalid date throws).
  if (!Number.isFinite(age)) return "";
  if (age < MINUTE) return "Just now";
  if (age < HOUR) return `${Math.floor(age / MINUTE)}m ago`;
  if (age < DAY) return `${Math.floor(age / HOUR)}h ago`;
  if (age < WEEK) {
    const days = Math.floor(age / DAY);
    return days === 1 ? "Yesterday" : `${days}d ago`;
  }
  if (age < THIRTY_DAYS) return `${Math.floor(age / WEEK)}w ago`;
  return shortDate.format(time);
}
