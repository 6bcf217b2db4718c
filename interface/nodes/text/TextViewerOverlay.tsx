import { useRef, type ChangeEvent } from "react";
import { Button } from "../../app/ui/button";
import { FullWindowOverlay } from "../../app/ui/full-window-overlay";
import { icons } from "../../app/ui/icons";
import { MarkdownView } from "./MarkdownView";
import { TEXT_PLACEHOLDER } from "./textNodeTexts";
import { useCopiedFlag } from "./useCopiedFlag";
import { formatWordCount } from "./wordCount";

export type TextViewerOverlayProps = {
  text: string;
  title: string;
  wordCount: number;
  editable: boolean;
  onClose: () => void;
  onTextChange: (text: string) => void;
};

/**
 * The node's text over the whole window: rendered as Markdown, or, in the
 * node's text-input mode, in a text area that edits it.
 */
export function TextViewerOverlay({
  text,
  title,
  wordCount,
  editable,
  onClose,
  onTextChange,
}: TextViewerOverlayProps) {
  const [copied, copy] = useCopiedFlag(text);
  const editorRef = useRef<HTMLTextAreaElement>(null);

  const TextIcon = icons.type;
  const ModeIcon = editable ? icons.pencil : icons.bot;
  const CopyIcon = copied ? icons.check : icons.copy;
  const Close = icons.x;

  return (
    <FullWindowOverlay
      title={title}
      onClose={onClose}
      initialFocus={editorRef}
      data-testid="text-viewer"
      className="z-[1000] bg-black/90 backdrop-blur-md"
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        data-testid="text-viewer-panel"
        className="mx-6 flex max-h-[90vh] min-h-[70vh] w-full max-w-5xl flex-col overflow-hidden rounded-2xl border border-white/10 bg-zinc-900"
      >
        <div className="flex items-center gap-3 border-b border-white/10 px-5 py-3">
          <TextIcon className="size-4 shrink-0 text-blue-400" />
          <span className="min-w-0 truncate text-sm font-medium text-zinc-100">{title}</span>
          <span className="shrink-0 text-xs text-zinc-500">{formatWordCount(wordCount)}</span>
          <span
            data-testid="viewer-mode"
            className={
              editable
                ? "flex shrink-0 items-center gap-1 rounded-md bg-blue-500/15 px-1.5 py-0.5 text-[0.6875rem] text-blue-300"
                : "flex shrink-0 items-center gap-1 rounded-md bg-zinc-800 px-1.5 py-0.5 text-[0.6875rem] text-zinc-400"
            }
          >
            <ModeIcon className="size-3" />
            {editable ? "Text" : "LLM"}
          </span>
          <div className="ml-auto flex items-center gap-1">
            <Button
              variant="ghost"
              size="xs"
              onClick={copy}
              className={copied ? "text-green-400" : undefined}
            >
              <CopyIcon />
              {copied ? "Copied" : "Copy"}
            </Button>
            <Button
              variant="ghost"
              size="icon-xs"
              title="Close"
              aria-label="Close"
              onClick={onClose}
            >
              <Close />
            </Button>
          </div>
        </div>
        {editable ? (
          <textarea
            ref={editorRef}
            value={text}
            placeholder={TEXT_PLACEHOLDER}
            aria-label="Text"
            onChange={(event: ChangeEvent<HTMLTextAreaElement>) => onTextChange(event.target.value)}
            className="custom-scrollbar min-h-0 flex-1 resize-none bg-transparent p-5 text-sm leading-6 text-zinc-200 outline-none placeholder:text-zinc-600"
          />
        ) : (
          <div className="custom-scrollbar min-h-0 flex-1 overflow-y-auto p-5">
            <MarkdownView content={text} />
          </div>
        )}
      </div>
    </FullWindowOverlay>
  );
}
