import { lazy, Suspense } from "react";

// The renderer and its parser are evaluated the first time a text is shown.
const MarkdownRenderer = lazy(() => import("./MarkdownRenderer"));

export type MarkdownViewProps = { content: string; className?: string };

/** A text rendered as Markdown in the prose style. */
export function MarkdownView({ content, className = "" }: MarkdownViewProps) {
  return (
    <div className={className === "" ? "markdown-prose" : `markdown-prose ${className}`}>
      <Suspense
        fallback={
          <p data-markdown-fallback="" className="whitespace-pre-wrap">
            {content}
          </p>
        }
      >
        <MarkdownRenderer content={content} />
      </Suspense>
    </div>
  );
}
