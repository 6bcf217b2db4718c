/**
 * How long ago a record was made, for the card's hover strip: "just now"
 * under a minute (a time in the future too), then whole minutes, hours and
 * days, and from a week on the locale's short date.
 */
export function formatGalleryAge(createdAt: number, now: number = Date.now()): string {
  const seconds = Math.floor((now - createdAt) / 1000);
  if (seconds < 60) return "just now";
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  const days = Math.floor(hours / 24);
  if (days < 7) return `${days}d ago`;
  return new Date(createdAt).toLocaleDateString();
}
