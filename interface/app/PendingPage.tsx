import { Link } from "@tanstack/react-router";

/** Stands in for a page that is not there yet. */
export function PendingPage({ title }: { title: string }) {
  return (
    <main className="flex h-full w-full flex-col items-center justify-center gap-4">
      <h1 className="text-lg font-semibold text-white">{title}</h1>
      <Link to="/" className="text-sm text-primary underline-offset-4 hover:underline">
        Back to home
      </Link>
    </main>
  );
}

export function SettingsPage() {
  return <PendingPage title="Settings" />;
}
