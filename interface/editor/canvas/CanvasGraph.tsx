import {
  Background,
  BackgroundVariant,
  ReactFlow,
  SelectionMode,
  type FinalConnectionState,
  type OnConnect,
  type OnMoveEnd,
} from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import {
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type DragEvent,
  type Ref,
} from "react";
import { useSettingsStore } from "../../app/settingsStore";
import { isModalLayerOpen } from "../../app/ui/modal-layer";
import { effectiveUiScale } from "../../app/uiScale";
import { modelConfigCacheVersion, subscribeModelConfigCache } from "../../models/modelConfigCache";
import { FaceDetailContext } from "../../nodes/overview/faceDetail";
import { useProjectStore } from "../projects/projectStore";
import type { WorkflowEdge, WorkflowNode } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { canvasNodeMaker } from "./canvasNodes";
import { canvasNodeTypes } from "./canvasNodeTypes";
import { useDrawnElements } from "./useDrawnElements";
import { DEFAULT_EDGE_TYPE, edgeTypes } from "./edgeTypes";
import { libraryFitOptions, OpeningFit } from "./OpeningFit";
import { OpeningMeasure } from "./OpeningMeasure";
import { minimapNodeColor } from "./portTypeColors";
import type { GraphChangeHandlers } from "./useGraphChanges";
import { useFacesDetail } from "./useFacesDetail";
import { useStoredView } from "./useStoredView";
import { createViewFeed } from "./viewFeed";
import { useSizeFeedRef, ViewFeeder } from "./ViewFeeder";
import { ViewMotionMarker } from "./ViewMotionMarker";
import { WorkflowMinimap } from "./WorkflowMinimap";
import { MAX_ZOOM, MIN_ZOOM } from "./zoomLimits";

export type CanvasGraphProps = GraphChangeHandlers & {
  ref?: Ref<HTMLDivElement>;
  panMode: boolean;
  onConnect: OnConnect;
  onConnectEnd: (event: MouseEvent | TouchEvent, connection: FinalConnectionState) => void;
  onDragOver: (event: DragEvent) => void;
  onDrop: (event: DragEvent) => void;
  markDirty: () => void;
};

const defaultEdgeOptions = { type: DEFAULT_EDGE_TYPE };
const proOptions = { hideAttribution: true };
const deleteKeys = ["Backspace", "Delete"];

// Keys pressed in a dialog (the model browser, an image viewer) must not delete what is selected below it.
const onBeforeDelete = async () => !isModalLayerOpen(document);

/** The graph canvas itself, with the workflow store's nodes and edges. */
function CanvasGraphComponent({
  ref,
  panMode,
  onNodesChange,
  onEdgesChange,
  onConnect,
  onConnectEnd,
  onDragOver,
  onDrop,
  markDirty,
}: CanvasGraphProps) {
  const nodes = useWorkflowStore((state) => state.nodes);
  const edges = useWorkflowStore((state) => state.edges);
  const scale = effectiveUiScale(useSettingsStore((state) => state.uiScale));
  const makeCanvasNodes = useMemo(() => canvasNodeMaker(scale), [scale]);
  // A model's configuration may arrive after its nodes (fetched, or its
  // cache entry gone stale): their handles follow it.
  const configVersion = useSyncExternalStore(subscribeModelConfigCache, modelConfigCacheVersion);
  const canvasNodes = useMemo(
    () => makeCanvasNodes(nodes, configVersion),
    [makeCanvasNodes, nodes, configVersion],
  );
  // Only the first viewport is passed; later ones are set on the canvas directly.
  const initialViewport = useRef(useWorkflowStore.getState().viewport).current;
  const [feed] = useState(() => createViewFeed(initialViewport));
  const rootRef = useSizeFeedRef(feed, ref);
  const detail = useFacesDetail(feed, scale);
  const drawn = useDrawnElements(canvasNodes, edges, feed, detail);

  // The view is fitted to the nodes of the workflow the canvas opens with.
  // The graph canvas keeps a fit pending until it has nodes to fit, so when
  // that workflow is empty the pending fit is dropped: otherwise the first
  // node added would zoom the view onto itself.
  const workflowId = useWorkflowStore((state) => state.id);
  const activeProjectId = useProjectStore((state) => state.activeProjectId);
  const [fitOnOpen, setFitOnOpen] = useState(true);
  const openedEmpty = fitOnOpen && workflowId === activeProjectId && nodes.length === 0;
  useEffect(() => {
    if (openedEmpty) setFitOnOpen(false);
  }, [openedEmpty]);

  const onMoveEnd = useStoredView(markDirty);

  // Only the nodes and edges in and near the view are drawn: the rest are
  // handed over hidden, cost nothing while the view moves, and a workflow of
  // thousands opens as fast as its view. The graph canvas's own culling is
  // off: it goes through every node and edge at every frame of the view.
  // The nodes carry their handles, so that the graph canvas needs to draw
  // none to know where its edges go. Seen from afar, the faces are drawn
  // as an overview (`FaceDetailContext`).
  return (
    <FaceDetailContext value={detail}>
      <ReactFlow<WorkflowNode, WorkflowEdge>
        ref={rootRef}
        nodes={drawn.nodes}
        edges={drawn.edges}
        nodeTypes={canvasNodeTypes}
        edgeTypes={edgeTypes}
        defaultEdgeOptions={defaultEdgeOptions}
        onNodesChange={onNodesChange}
        onEdgesChange={onEdgesChange}
        onConnect={onConnect}
        onConnectEnd={onConnectEnd}
        onMoveEnd={onMoveEnd}
        onBeforeDelete={onBeforeDelete}
        onDragOver={onDragOver}
        onDrop={onDrop}
        proOptions={proOptions}
        className="dark"
        fitView={fitOnOpen}
        fitViewOptions={libraryFitOptions}
        defaultViewport={initialViewport}
        minZoom={MIN_ZOOM}
        maxZoom={MAX_ZOOM}
        zoomOnScroll={false}
        panOnScroll={false}
        zoomOnPinch
        zoomOnDoubleClick={false}
        panOnDrag={panMode}
        selectionOnDrag={!panMode}
        selectionMode={SelectionMode.Partial}
        deleteKeyCode={deleteKeys}
        panActivationKeyCode={null}
        zoomActivationKeyCode={null}
        snapToGrid={false}
        // A selected edge stays in the edges' layer, below the labels' one
        // where its delete button is drawn (and below the nodes); raised, it
        // took the press meant for the button.
        elevateEdgesOnSelect={false}
      >
        <Background variant={BackgroundVariant.Dots} gap={24} size={2} color="#3f3f46" />
        <WorkflowMinimap
          nodes={canvasNodes}
          feed={feed}
          nodeColor={minimapNodeColor}
          maskColor="rgba(0,0,0,0.3)"
        />
        <ViewFeeder feed={feed} />
        <ViewMotionMarker feed={feed} />
        <OpeningMeasure />
        <OpeningFit />
      </ReactFlow>
    </FaceDetailContext>
  );
}

export const CanvasGraph = memo(CanvasGraphComponent);
